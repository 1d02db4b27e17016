#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ostrel {

class LoadFrame;
struct WriteInput;

// Whether the bytes parse as an XML document (one root element, every tag
// closed and matched, attributes quoted); `reason` says where and why not. The frame asks this before it touches the job, so a broken file
// leaves the job as it was; `parsed` gets the document's tree for the reader.
bool isWellFormedXml(std::string_view bytes, std::string& reason, std::shared_ptr<void>& parsed);

// Reads the pending ".xml" file: instrument set-ups as stations, their
// backsights and raw observations as backsight and picket rows, CgPoints
// into the coordinate grid.
void LoadLandXML(LoadFrame& frame);

// Writes both grids as a LandXML 1.2 survey in UTF-8: the coordinate grid as
// CgPoints, one InstrumentSetup per station row and a RawObservation per
// observation row; angles in decimal degrees, lengths in metres.
bool SaveLandXML(const WriteInput& input);

}  // namespace ostrel
