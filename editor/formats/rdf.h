#pragma once

#include <ctime>
#include <string>

namespace ostrel {

class LoadFrame;
struct WriteInput;

// Reads the pending ".rdf" or ".raw" file: stations, backsights and pickets
// into the measurement grid, known points into the coordinate grid, the job
// into JobName and the instrument into InstrumentName. Angles and lengths in
// the units the header names are converted to D.MMSS and metres, each kind of
// conversion named once in the import protocol.
void LoadRDF(LoadFrame& frame);

// Writes both grids to the output file as a Nikon RAW v2.00 job, stamped with
// the editor's clock (the system's local time unless a test set another).
bool SaveRDF(const WriteInput& input);

// "dd-mm-yyyy hh:nn:ss", the export stamp of the header.
std::string rdfDateTime(const std::tm& t);
// "hh:nn:ss", the time field of the observation records.
std::string rdfTimeOfDay(const std::tm& t);

}  // namespace ostrel
