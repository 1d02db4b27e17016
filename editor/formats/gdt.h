#pragma once

namespace ostrel {

class Editor;

// Reads the pending ".gdt" file into the measurement grid: stations and face
// left pickets, their values copied as the file holds them.
void LoadGDT(Editor& editor);

}  // namespace ostrel
