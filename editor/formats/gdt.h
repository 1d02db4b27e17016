#pragma once

namespace ostrel {

class LoadFrame;

// Reads the pending ".gdt" file into the measurement grid: stations and face
// left pickets, their values copied as the file holds them.
void LoadGDT(LoadFrame& frame);

}  // namespace ostrel
