#pragma once

namespace ostrel {

class LoadFrame;

// Reads the file of a loading frame as 3ТА5 records: every 84 bytes, line
// ends included, are one record; a shorter rest is ignored.
void Read3TA5(LoadFrame& frame);

}  // namespace ostrel
