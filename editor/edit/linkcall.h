// What the editor does with the results of the instrument-link window.
#pragma once

#include <string>

#include "edit/editor.h"

namespace ostrel {

inline constexpr std::string_view kLoadDownloadedQuestion = "Загрузить скачанный файл в Ostrel ?";
inline constexpr std::string_view kInterruptedStart = "Приём данных был прерван, получено байт: ";
inline constexpr std::string_view kLoadInterruptedQuestion =
    ".\r\nЗагрузить неполный скачанный файл в Ostrel ?";
// The link's flag for a file received only in part (its
// TACHLINK_RECEIVE_INTERRUPTED).
inline constexpr unsigned char kFlagReceiveInterrupted = 2;

// After the link's window has closed: when it handed back a received file
// (`flag` non-zero and a name), asks whether to load it (saying so when the
// reception was interrupted, with the bytes the file holds) and, on Yes, opens it
// as the open command does (asking first about unsaved changes). True when
// SelectLoad ran.
bool OfferDownloadedFile(Editor& editor, const std::string& fileName, unsigned char flag);

}  // namespace ostrel
