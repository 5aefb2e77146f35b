// units.cpp: the unit table. Files are held as C streams opened in binary
// mode so the record framing (CR LF, 4-byte lengths) is exactly ours; an
// in-memory file keeps its bytes in a string instead.
#include "framework/units.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

#include "framework/stop.h"

namespace {
// The longest text record read: a longer one (a file that never ends a
// record) is refused rather than held whole in memory. The CR of a CR LF
// record end is not part of the record and does not count.
constexpr std::size_t kMaxRecord = std::size_t{1} << 20;

// A record of n bytes before its LF (or the end of the file), whose last byte
// is `last`, is within the longest record once a final CR is left out.
bool withinMaxRecord(std::size_t n, char last) {
    return n <= kMaxRecord || (n == kMaxRecord + 1 && last == '\r');
}
}  // namespace

// A write, flush or close that failed: the run-time error naming the unit,
// the file and the reason (the error number of the failing call).
[[noreturn]] static void writeError(int unit, const std::string& name, int reason) {
    runTimeError("WRITE ERROR ON UNIT " + std::to_string(unit) + ", FILE " + name +
                 (reason ? std::string(": ") + std::strerror(reason) : std::string()));
}

struct Units::File {
    std::string name;
    Form form = Form::Formatted;
    Access access = Access::Sequential;
    std::int64_t recl = 0;
    std::FILE* fp = nullptr;          // real file
    bool memory = false;              // in-memory file
    std::string buf;                  // in-memory contents
    std::size_t pos = 0;              // in-memory read/write position
    std::int64_t records = 0;         // records read so far
    bool endSeen = false;             // the last unformatted read met the end of the file
    std::string lastText;             // last non-blank record written
    int regular = -1;                 // the file is a regular file: -1 not yet known
    std::string held;                 // what the driver holds the file as ("" for a model's file)
    std::string inputUse, outputUse;  // first use in each direction
    bool finished = false;            // flushed and closed
    bool console = false;
    int lastOp = 0;      // 1 read, 2 write: C streams need a seek between the two
    bool wrote = false;  // a sequential record was written
    off_t writeEnd = 0;  // where the last sequential write ended

    File() = default;
    File(const std::string& n, Form f, Access a, std::int64_t r)
        : name(n), form(f), access(a), recl(r) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // A sequential file ends at its last record written, as a file written
    // from its start should: a longer old file of the same name loses its tail.
    ~File() { finish(); }
    // Flush, cut a rewritten sequential file at its last record, close.
    // False when a write, the flush or the close failed and that failure has
    // not been reported yet (failErrno tells why).
    bool finish() {
        if (finished || !fp) return true;
        finished = true;
        bool ok = !writeFailed;
        if (access == Access::Sequential && lastOp == 2) noteWriteEnd();
        if (std::fflush(fp) != 0) ok = noteFailure();
        if (ok && access == Access::Sequential && wrote && isRegular() &&
            ::ftruncate(::fileno(fp), writeEnd) != 0)
            ok = noteFailure();
        if (std::fclose(fp) != 0) ok = noteFailure();
        fp = nullptr;
        return ok || failureReported;
    }
    // A write that failed keeps its reason for the one report of it.
    bool writeFailed = false;
    int failErrno = 0;
    bool failureReported = false;
    bool noteFailure() {
        if (!writeFailed) failErrno = errno;
        writeFailed = true;
        return false;
    }
    // The run-time error of this file's write failure; a file reports it once
    // (closing it afterwards does not report it again).
    [[noreturn]] void failWrite(int unit) {
        if (!writeFailed) noteFailure();
        failureReported = true;
        writeError(unit, name, failErrno);
    }
    bool isRegular() {
        if (memory || console) return true;
        if (regular < 0) {
            struct stat st {};
            regular = ::fstat(::fileno(fp), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
        }
        return regular == 1;
    }
    void noteWriteEnd() {
        const off_t at = ::ftello(fp);
        if (at >= 0) {
            writeEnd = at;
            wrote = true;
        }
    }
    void switchTo(int op) {
        if (lastOp == 2 && op != 2 && access == Access::Sequential) noteWriteEnd();
        if (lastOp != 0 && lastOp != op) ::fseeko(fp, 0, SEEK_CUR);
        lastOp = op;
    }

    // Bytes left from the current position (for bounding record lengths).
    std::int64_t remaining() {
        if (memory) return pos < buf.size() ? static_cast<std::int64_t>(buf.size() - pos) : 0;
        if (lastOp == 2) std::fflush(fp);
        struct stat st {};
        const off_t at = ::ftello(fp);
        if (at < 0 || ::fstat(::fileno(fp), &st) != 0) return 0;
        return st.st_size > at ? static_cast<std::int64_t>(st.st_size - at) : 0;
    }

    // Low-level byte access shared by real and in-memory files.
    std::size_t readBytes(void* dst, std::size_t n) {
        if (memory) {
            std::size_t k = pos < buf.size() ? std::min(n, buf.size() - pos) : 0;
            if (k) std::memcpy(dst, buf.data() + pos, k);
            pos += k;
            return k;
        }
        switchTo(1);
        return std::fread(dst, 1, n, fp);
    }
    // One text record up to LF (not included); false at the end of the file.
    bool readText(std::string& record) {
        if (memory) {
            if (pos >= buf.size()) return false;
            const char* b = buf.data() + pos;
            const void* lf = std::memchr(b, '\n', buf.size() - pos);
            const std::size_t n =
                lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - b) : buf.size() - pos;
            if (!withinMaxRecord(n, n > 0 ? b[n - 1] : '\0')) {
                tooLong = true;
                return false;
            }
            record.assign(b, n);
            pos += n + (lf ? 1 : 0);
            return true;
        }
        switchTo(1);
        // Character by character, so that a record without end is refused
        // once it passes the longest record, in bounded memory.
        record.clear();
        int c = getc_unlocked(fp);
        if (c == EOF) return false;
        for (; c != EOF && c != '\n'; c = getc_unlocked(fp)) {
            // One byte past the longest record is taken only when it is a CR,
            // which must then end the record.
            if (!withinMaxRecord(record.size() + 1, static_cast<char>(c))) {
                tooLong = true;
                return false;
            }
            record.push_back(static_cast<char>(c));
        }
        return true;
    }
    bool tooLong = false;  // the last record read passed kMaxRecord
    bool writeBytes(const void* src, std::size_t n) {
        if (memory) {
            if (pos > buf.size()) buf.resize(pos, '\0');
            if (pos + n > buf.size()) buf.resize(pos + n);
            std::memcpy(buf.data() + pos, src, n);
            pos += n;
            return true;
        }
        switchTo(2);
        if (std::fwrite(src, 1, n, fp) == n) return true;
        return noteFailure();
    }
    // After a sequential write nothing of the old contents follows.
    void endSequentialWrite() {
        if (memory && access == Access::Sequential) buf.resize(pos);
    }
    bool seek(std::int64_t offset) {
        if (memory) {
            pos = static_cast<std::size_t>(offset);
            return true;
        }
        lastOp = 0;
        return ::fseeko(fp, static_cast<off_t>(offset), SEEK_SET) == 0;
    }
};

Units::Units() {
    auto con = std::make_unique<File>();
    con->name = "console";
    con->console = true;
    files_[0] = std::move(con);
}

Units::~Units() { flushAll(); }

static bool isDirectory(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static bool exists(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0;
}

// A direct-access file needs a record length of at least one (and one whose
// byte count cannot overflow).
static void checkRecordLength(int unit, const std::string& name, Access access, std::int64_t recl) {
    if (access == Access::Direct && (recl < 1 || recl > (std::int64_t{1} << 40)))
        runTimeError("INVALID RECORD LENGTH " + std::to_string(recl) + " FOR DIRECT-ACCESS FILE " +
                     name + " ON UNIT " + std::to_string(unit));
}

void Units::open(int unit, const std::string& name, Form form, Access access, std::int64_t recl,
                 Status status) {
    close(unit);
    checkRecordLength(unit, name, access, recl);
    auto f = std::make_unique<File>(name, form, access, recl);
    if (isDirectory(name))
        runTimeError("CANNOT OPEN FILE " + name + " ON UNIT " + std::to_string(unit) +
                     ": IT IS A DIRECTORY");
    const char* mode = "rb+";
    if (status == Status::Replace) {
        mode = "wb+";
    } else if (!exists(name)) {
        if (status == Status::Old)
            runTimeError("FILE " + name + " FOR UNIT " + std::to_string(unit) + " DOES NOT EXIST");
        mode = "wb+";
    }
    f->fp = std::fopen(name.c_str(), mode);
    if (!f->fp && std::strcmp(mode, "rb+") == 0)
        f->fp = std::fopen(name.c_str(), "rb");  // read-only file
    if (!f->fp)
        runTimeError("CANNOT OPEN FILE " + name + " ON UNIT " + std::to_string(unit) + ": " +
                     std::strerror(errno));
    files_[unit] = std::move(f);
}

void Units::openMemory(int unit, const std::string& name, std::string bytes, Form form,
                       Access access, std::int64_t recl) {
    close(unit);
    checkRecordLength(unit, name, access, recl);
    auto f = std::make_unique<File>(name, form, access, recl);
    f->memory = true;
    f->buf = std::move(bytes);
    files_[unit] = std::move(f);
}

std::string Units::memoryContents(int unit) const {
    const File* f = find(unit);
    return f && f->memory ? f->buf : std::string();
}

const Units::File* Units::find(int unit) const {
    auto it = files_.find(unit);
    return it == files_.end() ? nullptr : it->second.get();
}

Units::File& Units::get(int unit, const char* op) {
    auto it = files_.find(unit);
    if (it == files_.end())
        runTimeError(std::string(op) + " ON UNIT " + std::to_string(unit) + ", WHICH IS NOT OPEN");
    return *it->second;
}

bool Units::isOpen(int unit) const { return unit != 0 && find(unit) != nullptr; }
bool Units::isFormatted(int unit) const {
    const File* f = find(unit);
    return f && f->form == Form::Formatted;
}
bool Units::isUnformatted(int unit) const {
    const File* f = find(unit);
    return f && !f->console && f->form == Form::Unformatted;
}
bool Units::isDirect(int unit) const {
    const File* f = find(unit);
    return f && f->access == Access::Direct;
}
const std::string& Units::fileName(int unit) const {
    static const std::string none;
    const File* f = find(unit);
    return f ? f->name : none;
}

void Units::close(int unit) {
    if (unit == 0) return;
    auto it = files_.find(unit);
    if (it == files_.end()) return;
    const std::string name = it->second->name;
    const bool ok = it->second->finish();
    const int reason = it->second->failErrno;
    files_.erase(it);
    if (!ok) writeError(unit, name, reason);
}

void Units::closeAll() {
    // Every file is closed, also after a failure; the first failure not yet
    // reported is.
    int badUnit = 0;
    std::string badName;
    int badErrno = 0;
    for (auto it = files_.begin(); it != files_.end();) {
        if (it->first == 0) {
            ++it;
            continue;
        }
        if (!it->second->finish() && badUnit == 0) {
            badUnit = it->first;
            badName = it->second->name;
            badErrno = it->second->failErrno;
        }
        it = files_.erase(it);
    }
    std::cout.flush();
    if (badUnit != 0) writeError(badUnit, badName, badErrno);
}

void Units::closeRange(int first, int last) {
    for (int u = first; u <= last; ++u) close(u);
}

void Units::flush(int unit) {
    auto it = files_.find(unit);
    if (it == files_.end()) return;
    if (it->second->console)
        std::cout.flush();
    else if (it->second->fp && std::fflush(it->second->fp) != 0)
        it->second->failWrite(unit);
}

void Units::flushAll() {
    std::cout.flush();
    for (auto& [u, f] : files_)
        if (f->fp) std::fflush(f->fp);
}

void Units::fail(int unit, const std::string& what) const {
    const File* f = find(unit);
    // A text record is named by the count read so far; an unformatted one by
    // its own number: after the end of the file was met, the missing record.
    std::int64_t record = f ? f->records : 0;
    if (f && f->form == Form::Unformatted && f->endSeen) ++record;
    fail(unit, what, record);
}

void Units::fail(int unit, const std::string& what, std::int64_t record) const {
    const File* f = find(unit);
    std::string msg = what + " (UNIT " + std::to_string(unit);
    if (f && !f->console) msg += ", FILE " + f->name + ", RECORD " + std::to_string(record);
    msg += ")";
    runTimeError(msg);
}

// ---------------------------------------------------------------- formatted
void Units::write(int unit, std::string_view record) {
    File& f = get(unit, "WRITE");
    if (record.find_first_not_of(' ') != std::string_view::npos) f.lastText.assign(record);
    if (f.console) {
        std::cout << record << '\n';
        return;
    }
    if (f.form != Form::Formatted) fail(unit, "FORMATTED WRITE ON AN UNFORMATTED FILE");
    if (f.access == Access::Direct) fail(unit, "SEQUENTIAL WRITE ON A DIRECT-ACCESS FILE");
    if (!f.writeBytes(record.data(), record.size()) || !f.writeBytes("\r\n", 2)) f.failWrite(unit);
    f.endSequentialWrite();
}

// Input is read from regular files only: a device, a pipe or a directory
// could hand out records without end.
void Units::requireRegular(File& f, int unit) const {
    if (!f.isRegular()) fail(unit, "INPUT IS NOT A REGULAR FILE");
}

bool Units::readLine(int unit, std::string& record) {
    File& f = get(unit, "READ");
    record.clear();
    if (f.console) {
        if (!std::getline(std::cin, record)) return false;
        if (!record.empty() && record.back() == '\r') record.pop_back();
        return true;
    }
    if (f.form != Form::Formatted) fail(unit, "FORMATTED READ ON AN UNFORMATTED FILE");
    if (f.access == Access::Direct) fail(unit, "SEQUENTIAL READ ON A DIRECT-ACCESS FILE");
    requireRegular(f, unit);
    if (!f.readText(record)) {
        if (f.tooLong)
            fail(unit, "RECORD LONGER THAN " + std::to_string(kMaxRecord) + " CHARACTERS",
                 f.records + 1);
        return false;
    }
    if (!record.empty() && record.back() == '\r') record.pop_back();
    // A byte-order mark before the first record of a text file is no data.
    if (f.records == 0 && record.compare(0, 3, "\xEF\xBB\xBF") == 0) record.erase(0, 3);
    ++f.records;
    return true;
}

std::string Units::read(int unit) {
    std::string rec;
    if (!readLine(unit, rec)) fail(unit, "END OF FILE: A RECORD IS MISSING");
    return rec;
}

std::string Units::read(int unit, std::size_t width) {
    std::string rec = read(unit);
    rec.resize(width, ' ');
    return rec;
}

std::int64_t Units::recordNumber(int unit) const {
    const File* f = find(unit);
    return f ? f->records : 0;
}

// -------------------------------------------------------------- unformatted
static void putLength(unsigned char* p, std::uint32_t n) {
    p[0] = static_cast<unsigned char>(n);
    p[1] = static_cast<unsigned char>(n >> 8);
    p[2] = static_cast<unsigned char>(n >> 16);
    p[3] = static_cast<unsigned char>(n >> 24);
}

static std::uint32_t getLength(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void Units::writeRecord(int unit, const void* data, std::size_t bytes) {
    File& f = get(unit, "UNFORMATTED WRITE");
    if (f.console || f.form != Form::Unformatted)
        fail(unit, "UNFORMATTED WRITE ON A FORMATTED FILE");
    if (f.access == Access::Direct) fail(unit, "SEQUENTIAL WRITE ON A DIRECT-ACCESS FILE");
    if (bytes > 0xFFFFFFFFu) fail(unit, "UNFORMATTED RECORD TOO LONG");
    unsigned char len[4];
    putLength(len, static_cast<std::uint32_t>(bytes));
    if (!f.writeBytes(len, 4) || (bytes && !f.writeBytes(data, bytes)) || !f.writeBytes(len, 4))
        f.failWrite(unit);
    f.endSequentialWrite();
}

bool Units::readRecord(int unit, std::vector<unsigned char>& data) {
    File& f = get(unit, "UNFORMATTED READ");
    if (f.console || f.form != Form::Unformatted)
        fail(unit, "UNFORMATTED READ ON A FORMATTED FILE");
    if (f.access == Access::Direct) fail(unit, "SEQUENTIAL READ ON A DIRECT-ACCESS FILE");
    requireRegular(f, unit);
    // Errors name the record being read, the one after those read so far.
    const std::int64_t record = f.records + 1;
    unsigned char len[4];
    std::size_t got = f.readBytes(len, 4);
    f.endSeen = got == 0;
    if (got == 0) return false;
    if (got != 4) fail(unit, "TRUNCATED UNFORMATTED RECORD", record);
    const std::uint32_t n = getLength(len);
    // A length beyond the end of the file is a damaged frame: refuse it
    // before allocating anything for it.
    if (static_cast<std::int64_t>(n) + 4 > f.remaining())
        fail(unit, "TRUNCATED UNFORMATTED RECORD", record);
    data.resize(n);
    if (n && f.readBytes(data.data(), n) != n) fail(unit, "TRUNCATED UNFORMATTED RECORD", record);
    unsigned char tail[4];
    if (f.readBytes(tail, 4) != 4 || getLength(tail) != n)
        fail(unit, "CORRUPT UNFORMATTED RECORD", record);
    f.records = record;
    return true;
}

void Units::readRecordInto(int unit, void* dst, std::size_t bytes) {
    std::vector<unsigned char> rec;
    if (!readRecord(unit, rec)) fail(unit, "END OF FILE: AN UNFORMATTED RECORD IS MISSING");
    if (rec.size() < bytes) fail(unit, "UNFORMATTED RECORD SHORTER THAN THE DATA TO BE READ");
    if (bytes) std::memcpy(dst, rec.data(), bytes);
}

// ------------------------------------------------------------ direct access
// Record recno (from 1) of a direct-access file starts at (recno-1) times the
// record length in bytes; the length is checked at open.
static std::int64_t directBytes(Form form, std::int64_t recl) {
    return form == Form::Unformatted ? 4 * recl : recl;
}

void Units::writeDirect(int unit, std::int64_t recno, const void* data, std::size_t bytes) {
    File& f = get(unit, "DIRECT WRITE");
    if (f.access != Access::Direct) fail(unit, "DIRECT WRITE ON A SEQUENTIAL FILE");
    const std::int64_t len = directBytes(f.form, f.recl);
    if (recno < 1 || recno > std::numeric_limits<std::int64_t>::max() / len)
        fail(unit, "BAD DIRECT-ACCESS RECORD NUMBER " + std::to_string(recno));
    if (static_cast<std::int64_t>(bytes) > len)
        fail(unit,
             "DIRECT-ACCESS RECORD " + std::to_string(recno) + " IS LONGER THAN THE RECORD LENGTH");
    if (!f.seek((recno - 1) * len) || (bytes && !f.writeBytes(data, bytes))) f.failWrite(unit);
    // The rest of the record: blanks in a formatted file, zero bytes otherwise.
    const char fill = f.form == Form::Formatted ? ' ' : '\0';
    char pad[4096];
    std::memset(pad, fill, sizeof pad);
    for (std::int64_t left = len - static_cast<std::int64_t>(bytes); left > 0;) {
        const auto k = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof pad));
        if (!f.writeBytes(pad, k)) f.failWrite(unit);
        left -= static_cast<std::int64_t>(k);
    }
}

void Units::readDirect(int unit, std::int64_t recno, void* data, std::size_t bytes) {
    File& f = get(unit, "DIRECT READ");
    if (f.access != Access::Direct) fail(unit, "DIRECT READ ON A SEQUENTIAL FILE");
    requireRegular(f, unit);
    const std::int64_t len = directBytes(f.form, f.recl);
    if (recno < 1 || recno > std::numeric_limits<std::int64_t>::max() / len)
        fail(unit, "BAD DIRECT-ACCESS RECORD NUMBER " + std::to_string(recno));
    if (static_cast<std::int64_t>(bytes) > len)
        fail(unit, "DIRECT-ACCESS RECORD " + std::to_string(recno) +
                       " IS SHORTER THAN THE DATA TO BE READ");
    // The whole record must be in the file.
    if (!f.seek(0) || f.remaining() < recno * len)
        fail(unit, "DIRECT-ACCESS RECORD " + std::to_string(recno) + " IS MISSING");
    if (!f.seek((recno - 1) * len) || (bytes && f.readBytes(data, bytes) != bytes))
        fail(unit, "DIRECT-ACCESS RECORD " + std::to_string(recno) + " IS MISSING");
    f.records = recno;
}

const std::string& Units::lastText(int unit) const {
    static const std::string none;
    const File* f = find(unit);
    return f ? f->lastText : none;
}

void Units::hold(int unit, const std::string& what) {
    auto it = files_.find(unit);
    if (it != files_.end()) it->second->held = what;
}

std::string Units::heldAs(int unit) const {
    const File* f = find(unit);
    return f ? f->held : std::string();
}

std::string Units::claim(int unit, Role role, const std::string& use) {
    auto it = files_.find(unit);
    if (it == files_.end()) return {};
    File& f = *it->second;
    std::string& mine = role == Role::Input ? f.inputUse : f.outputUse;
    const std::string& other = role == Role::Input ? f.outputUse : f.inputUse;
    if (!other.empty()) return other;
    if (mine.empty()) mine = use;
    return {};
}

std::string Units::identity(int unit) const {
    const File* f = find(unit);
    if (!f || !f->fp) return {};
    struct stat st {};
    if (::fstat(::fileno(f->fp), &st) != 0) return {};
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
}
