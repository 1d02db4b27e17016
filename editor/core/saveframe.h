// The common frame every writer runs in.
//
// The writer appends the bytes of the file to out() row by row; the frame
// streams them into a temporary file beside the target and, when everything
// is written and flushed, renames it over the target. A save that fails at
// any point (folder missing, no permission, disk full) leaves the previous
// file untouched, reports the file name and the system's reason, and changes
// nothing but the messages it shows. The replaced file keeps its mode, owner
// and group. The frame knows nothing of the editor: what a successful save
// changes in the document and the view, the saving command applies.
//
// The temporary file is named ".ostrel-<pid>-<n>.tmp". Interrupted by SIGINT,
// SIGTERM or SIGHUP, the process removes it before it ends; one left behind by
// a process that was killed outright is removed by the next save into the
// same folder.
//
// A target that is not a regular file (a character device, a FIFO, a socket,
// or a standard stream named /dev/stdout, /dev/stderr or /dev/fd/N) is
// written in place, never replaced: such a save cannot be taken back.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/protocol.h"
#include "core/ui.h"

namespace ostrel {

inline constexpr std::string_view kSavingCaption = "Сохранение файла ...";

struct SaveOptions {
    // Writers that report unreadable cells in the export protocol, take over
    // the window caption and are remembered as the target of "Save". The HTML
    // and XLS tables do none of that.
    bool reports = true;
};

// Where a writer's file goes and who hears about it.
struct SaveTarget {
    std::string fileName;  // the file to write; empty: nothing is saved
    Ui& ui;                // busy cursor, progress and error messages
    Protocol& protocol;    // the export protocol
    int progressRows = 0;  // the progress window's maximum
};

class PieceWriter;

// Whether a save to `path` writes into it in place rather than replacing it:
// the standard streams by their names, and an existing file that is neither
// a regular file, a folder nor a block device (links are followed).
bool writesInPlace(const std::string& path);

// Removes from `folder` the temporary files of saves whose process no longer
// runs; returns how many. Files of any other name, of a running process or
// of this one, links, and (unless running as root) other users' files stay.
int removeStaleTemporaryFiles(const std::string& folder);

// The name of a temporary file of process `pid`, without folder.
std::string temporaryFileName(long long pid, unsigned serial);

class SaveFrame {
public:
    // Checks the file name and opens the temporary file. When there is
    // nothing to save or the file cannot be created (error shown), ok() is
    // false and nothing changed. With `reports` the protocol is begun afresh
    // (and put back when the save fails).
    explicit SaveFrame(const SaveTarget& target, SaveOptions options = {});
    // A frame left without finish() (the writer gave up or threw) removes its
    // temporary file; the target stays as it was.
    ~SaveFrame();
    SaveFrame(const SaveFrame&) = delete;
    SaveFrame& operator=(const SaveFrame&) = delete;

    bool ok() const { return m_ok; }

    // The file's bytes, in the file's code page, appended by the writer.
    std::string& out() { return m_out; }
    // Appends one line and its CR LF.
    void line(std::string_view bytes);
    // A problem for the export protocol, "№ п/п <row><suffix>".
    void report(int row, std::string_view suffix);
    // A line of the export protocol that names no row.
    void reportText(std::string line);
    // After a data row: progress, and the bytes so far go to disk in large pieces.
    void rowDone(int row);

    // Writes the rest, replaces the target, and finishes the frame. False
    // when the file could not be written; the error has then been shown and
    // the protocol is as before the save.
    bool finish();

private:
    void flush();
    void writeRest();
    void discard();
    bool createTemporary(const std::string& folder, int& error);

    SaveTarget m_output;
    SaveOptions m_options;
    bool m_ok = false;
    bool m_finished = true;
    bool m_busy = false;       // the busy cursor and the progress window are on
    int m_fd = -1;
    int m_error = 0;           // first system error while writing
    bool m_inPlace = false;    // the target itself is written, not replaced
    bool m_watching = false;   // the signal handlers know the temporary file
    std::string m_target;      // the file that gets replaced (links resolved)
    std::string m_temp;        // the temporary file beside it
    std::string m_out;
    std::unique_ptr<PieceWriter> m_writer;  // writes the full pieces of a large file
    Protocol m_savedProtocol;  // put back when the save fails
};

// Cell texts as the instrument writers put them into a file:
// a code cell in Windows-1251 with blanks around it dropped, "-" being no code;
std::string codeField(std::string_view cell);
// a name cell in CP866, "???" and a protocol line (`suffix`) when it is empty.
std::string dosNameField(SaveFrame& frame, std::string_view cell, int row, std::string_view suffix);
// The same two appended to `out`, for writers that reuse one buffer per row
// rather than make a string for every cell.
void appendCodeField(std::string& out, std::string_view cell);
void appendDosNameField(std::string& out, SaveFrame& frame, std::string_view cell, int row,
                        std::string_view suffix);

// A distance cell with three decimals, a view of the cell or of `storage`;
// empty, with its protocol line, when it is not a number or is "0.000".
std::string_view distanceField(SaveFrame& frame, std::string_view cell, int row, std::string& storage);
// A reflector height with three decimals, the same way; empty when it is not
// a number. A height of 1 m or less is written as measured but reported too.
std::string_view reflectorHeightField(SaveFrame& frame, std::string_view cell, int row, std::string& storage);

// The values of an observation row as the text writers (Topcon GTS-7, Trimble
// M5) put them: the direction with five decimals; the second value (vertical
// angle, or in the reduced view horizontal distance) with five or three; the
// third (slope distance or height difference) and the reflector height with
// three. A value that is not a number, and a third value of "0.000", stays
// empty with its protocol line.
class ObservationTexts {
public:
    ObservationTexts() = default;
    // Views into the cells or into this object: not copied or moved.
    ObservationTexts(const ObservationTexts&) = delete;
    ObservationTexts& operator=(const ObservationTexts&) = delete;

    // Takes the values of one row, reporting each that stays empty. One
    // object serves every row of a writer; nothing is allocated for a cell
    // that is already in its written form.
    void read(SaveFrame& frame, const std::string_view* cells, int row, bool reduced);

    std::string_view hz, second, third, reflector;

private:
    std::string m_formatted[4];  // values that had to be formatted again
};

}  // namespace ostrel
