// units.h: the unit table. Every file of a run is reached through a unit
// number, as the name file and the array control records give them.
//
//  - Formatted sequential: text records. Written records end with CR LF;
//    on reading a record ends at LF and one CR before it is dropped.
//  - Unformatted sequential: each record is its bytes framed by the byte
//    count as a 4-byte little-endian integer before and after.
//  - Direct access: fixed-length records without framing; the record length
//    of an unformatted direct file counts 4-byte words, of a formatted one
//    characters. A written record is padded to its length (blanks, or zero
//    bytes when unformatted); reading a record not wholly in the file is a
//    run-time error.
//  - A sequential file that was written ends, when it is closed, at the end
//    of the last record written (an old longer file loses its tail).
//
// Unit 0 is the console: writes go to standard output (records end with a
// plain LF there), reads come from standard input.
//
// Reads that find no record where one is required, and values that cannot be
// read, take the run-time error path with a message naming the unit, its file
// and the record number (Units::fail).
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class Form { Formatted, Unformatted };
enum class Access { Sequential, Direct };
// Unknown: open an existing file or create it empty. Old: the file must exist.
// Replace: create or truncate.
enum class Status { Unknown, Old, Replace };

class Units {
public:
    Units();
    ~Units();
    Units(const Units&) = delete;
    Units& operator=(const Units&) = delete;

    // Open `unit` on file `name`. A unit already open is closed first.
    // recl: record length for direct access (characters or 4-byte words).
    // A file that cannot be opened is a run-time error.
    void open(int unit, const std::string& name, Form form, Access access = Access::Sequential,
              std::int64_t recl = 0, Status status = Status::Unknown);
    // Open `unit` on an in-memory file holding `bytes` (tests and fuzzing);
    // writes go to the buffer, which memoryContents() returns.
    void openMemory(int unit, const std::string& name, std::string bytes, Form form,
                    Access access = Access::Sequential, std::int64_t recl = 0);
    std::string memoryContents(int unit) const;

    bool isOpen(int unit) const;
    bool isFormatted(int unit) const;    // false when not open
    bool isUnformatted(int unit) const;  // false when not open
    bool isDirect(int unit) const;
    const std::string& fileName(int unit) const;  // "" when not open
    // The last record holding more than blanks written to a formatted unit
    // (the console included); "" when none or not open.
    const std::string& lastText(int unit) const;
    void close(int unit);  // no effect when not open
    void flush(int unit);
    void flushAll();

    // ---- formatted sequential ----
    // Write one record (CR LF appended; LF alone on the console).
    void write(int unit, std::string_view record);
    // Read the next record into `record`; false at the end of the file.
    bool readLine(int unit, std::string& record);
    // Read the next record; the end of the file is a run-time error.
    std::string read(int unit);
    // Read the next record cut or blank-padded to `width` characters;
    // the end of the file is a run-time error.
    std::string read(int unit, std::size_t width);
    // Number of records read so far from `unit` (for messages).
    std::int64_t recordNumber(int unit) const;

    // ---- unformatted sequential ----
    void writeRecord(int unit, const void* data, std::size_t bytes);
    // Read the next record; false at the end of the file. A truncated frame
    // is a run-time error.
    bool readRecord(int unit, std::vector<unsigned char>& data);
    // Read the next record into dst, which needs `bytes` bytes; a record that
    // is missing or shorter than that is a run-time error. Longer records are
    // cut (the rest of the record is skipped).
    void readRecordInto(int unit, void* dst, std::size_t bytes);

    // ---- direct access (recno from 1) ----
    void writeDirect(int unit, std::int64_t recno, const void* data, std::size_t bytes);
    void readDirect(int unit, std::int64_t recno, void* data, std::size_t bytes);

    // The run-time error path for a read or write on `unit`: the message names
    // the unit, its file and the record number.
    [[noreturn]] void fail(int unit, const std::string& what) const;
    // The same for a record read earlier than the last one (its number given).
    [[noreturn]] void fail(int unit, const std::string& what, std::int64_t record) const;

    // ---- the roles of a model's units ----
    // The driver holds the name file, the batch list and the batch report
    // (hold names what the file is): no model reads or writes them through an
    // array record or a save unit. Within a model a unit is used in one
    // direction: read (an input) or written (an output). claim records a use
    // of the unit in that direction and returns the use already made of it in
    // the other one ("" when none), for the caller's refusal.
    enum class Role { Input, Output };
    void hold(int unit, const std::string& what);
    // What the driver holds the unit as; "" for a unit of the model.
    std::string heldAs(int unit) const;
    std::string claim(int unit, Role role, const std::string& use);
    // File identity on disk: "device:inode" of the file open on `unit` ("" when
    // not open or in memory).
    std::string identity(int unit) const;

    // Close every unit from `first` to `last` that is open, in increasing order.
    void closeRange(int first, int last);
    // Close every file (what main does on every way out of a run).
    void closeAll();

private:
    struct File;
    File& get(int unit, const char* op);
    void requireRegular(File& f, int unit) const;
    const File* find(int unit) const;
    std::map<int, std::unique_ptr<File>> files_;
};
