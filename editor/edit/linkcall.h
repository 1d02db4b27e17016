// What the editor does with the results of the instrument-link window.
#pragma once

#include <string>

#include "edit/editor.h"

namespace ostrel {

inline constexpr std::string_view kLoadDownloadedQuestion = "Загрузить скачанный файл в Ostrel ?";

// After the link's window has closed: when it handed back a received file
// (`flag` non-zero and a name), asks whether to load it and, on Yes, opens it
// as the open command does (asking first about unsaved changes). True when
// SelectLoad ran.
bool OfferDownloadedFile(Editor& editor, const std::string& fileName, unsigned char flag);

}  // namespace ostrel
