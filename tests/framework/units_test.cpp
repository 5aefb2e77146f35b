// units_test.cpp: the unit table on real files and in-memory files, with the
// bytes on disk compared exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/stop.h"
#include "framework/units.h"
#include "support/readers.h"
#include "support/stops.h"
#include "support/vtest.h"

namespace {

using vtest::runTimeMessage;

void expectNames(const std::string& msg, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        EXPECT_NE(msg.find(p), std::string::npos) << "'" << p << "' not in: " << msg;
}

class UnitsTest : public ::testing::Test {
protected:
    std::string dir = vtest::freshDir("units");
    std::string path(const char* name) const { return dir + "/" + name; }
};

// Written records end CR LF; on reading a record ends at LF and only one CR
// before it is dropped; a last record without LF still counts.
TEST_F(UnitsTest, FormattedRecordsOnDisk) {
    {
        Units units;
        units.open(7, path("out.txt"), Form::Formatted);
        units.write(7, " FIRST");
        units.write(7, "");
        units.write(7, "1");
    }
    EXPECT_EQ(vtest::readFile(path("out.txt")), " FIRST\r\n\r\n1\r\n");

    vtest::writeFile(path("in.txt"), "unix\nwindows\r\ntwo cr\r\r\n\nlast");
    Units units;
    units.open(8, path("in.txt"), Form::Formatted, Access::Sequential, 0, Status::Old);
    EXPECT_EQ(units.read(8), "unix");
    EXPECT_EQ(units.read(8, 4), "wind");  // cut
    EXPECT_EQ(units.read(8), "two cr\r");
    EXPECT_EQ(units.read(8, 3), "   ");  // padded with blanks
    std::string rec;
    EXPECT_TRUE(units.readLine(8, rec));
    EXPECT_EQ(rec, "last");
    EXPECT_FALSE(units.readLine(8, rec));
    EXPECT_EQ(units.recordNumber(8), 5);
    expectNames(runTimeMessage([&] { units.read(8); }), {"UNIT 8", "in.txt", "RECORD 5"});
}

// Rewriting an existing file from its start leaves nothing of its old tail.
TEST_F(UnitsTest, RewrittenFileLosesItsTail) {
    vtest::writeFile(path("old.lst"), "a much longer old listing\r\nsecond\r\n");
    {
        Units units;
        units.open(6, path("old.lst"), Form::Formatted);  // status unknown: opened as it is
        units.write(6, "new");
    }
    EXPECT_EQ(vtest::readFile(path("old.lst")), "new\r\n");
    {
        Units units;
        units.open(6, path("old.lst"), Form::Formatted, Access::Sequential, 0, Status::Replace);
    }
    EXPECT_EQ(vtest::readFile(path("old.lst")), "");
}

// Each unformatted record is framed by its byte count, 4 bytes little-endian.
TEST_F(UnitsTest, UnformattedFraming) {
    const unsigned char data[] = {1, 2, 3, 4, 5, 6};
    {
        Units units;
        units.open(30, path("b.dat"), Form::Unformatted);
        units.writeRecord(30, data, 6);
        units.writeRecord(30, nullptr, 0);
        units.writeRecord(30, data, 2);
    }
    const std::string expect(
        "\x06\0\0\0\x01\x02\x03\x04\x05\x06\x06\0\0\0"
        "\0\0\0\0\0\0\0\0"
        "\x02\0\0\0\x01\x02\x02\0\0\0",
        32);
    EXPECT_EQ(vtest::readFile(path("b.dat")), expect);
    auto recs = vtest::readBinaryRecords(path("b.dat"));
    ASSERT_EQ(recs.size(), 3u);

    Units units;
    units.open(30, path("b.dat"), Form::Unformatted, Access::Sequential, 0, Status::Old);
    std::vector<unsigned char> rec;
    ASSERT_TRUE(units.readRecord(30, rec));
    EXPECT_EQ(rec, std::vector<unsigned char>(data, data + 6));
    unsigned char two[2];
    units.readRecordInto(30, two, 0);  // an empty record satisfies an empty read
    units.readRecordInto(30, two, 2);
    EXPECT_EQ(two[1], 2);
    EXPECT_FALSE(units.readRecord(30, rec));
    expectNames(runTimeMessage([&] { units.readRecordInto(30, two, 2); }),
                {"MISSING", "UNIT 30", "b.dat"});
}

// Damaged frames take the run-time error path, and a length field that
// claims more bytes than the file holds allocates nothing.
TEST_F(UnitsTest, DamagedFrames) {
    struct Case {
        std::string bytes;
        std::size_t need;
        const char* what;
    };
    const Case cases[] = {
        {std::string("\x04\0\0\0\x01\x02\x03\x04\x04\0\0\0", 12), 8, "SHORTER"},
        {std::string("\x04\0\0\0\x01\x02", 6), 4, "TRUNCATED"},
        {std::string("\x04\0", 2), 4, "TRUNCATED"},
        {std::string("\xf0\xff\xff\xff\x01\x02", 6), 4, "TRUNCATED"},
        {std::string("\x02\0\0\0\x01\x02\x03\0\0\0", 10), 2, "CORRUPT"},
    };
    for (const Case& c : cases) {
        vtest::writeFile(path("bad.dat"), c.bytes);
        Units units;
        units.open(31, path("bad.dat"), Form::Unformatted, Access::Sequential, 0, Status::Old);
        unsigned char buf[8];
        expectNames(runTimeMessage([&] { units.readRecordInto(31, buf, c.need); }),
                    {c.what, "bad.dat"});
        units.openMemory(32, "bad.mem", c.bytes, Form::Unformatted);
        expectNames(runTimeMessage([&] { units.readRecordInto(32, buf, c.need); }),
                    {c.what, "bad.mem"});
    }
}

// Direct access: fixed-length records without framing, the length of an
// unformatted file in 4-byte words, of a formatted one in characters.
TEST_F(UnitsTest, DirectAccess) {
    {
        Units units;
        units.open(40, path("d.bin"), Form::Unformatted, Access::Direct, 2);
        const std::int32_t a[2] = {7, 8}, b[1] = {-1};
        units.writeDirect(40, 3, a, 8);
        units.writeDirect(40, 1, b, 4);  // the rest of the record is zeros
        units.open(41, path("d.txt"), Form::Formatted, Access::Direct, 6);
        units.writeDirect(41, 2, "abc", 3);
        EXPECT_TRUE(units.isDirect(41));
        EXPECT_FALSE(units.isDirect(7));
    }
    EXPECT_EQ(vtest::readFile(path("d.bin")), std::string("\xff\xff\xff\xff\0\0\0\0"
                                                          "\0\0\0\0\0\0\0\0"
                                                          "\x07\0\0\0\x08\0\0\0",
                                                          24));
    // The written record is padded with blanks; record 1 was never written.
    EXPECT_EQ(vtest::readFile(path("d.txt")), std::string("\0\0\0\0\0\0abc   ", 12));

    Units units;
    units.open(40, path("d.bin"), Form::Unformatted, Access::Direct, 2, Status::Old);
    std::int32_t v[2] = {0, 0};
    units.readDirect(40, 3, v, 8);
    EXPECT_EQ(v[1], 8);
    units.readDirect(40, 1, v, 4);
    EXPECT_EQ(v[0], -1);
    expectNames(runTimeMessage([&] { units.readDirect(40, 4, v, 4); }),
                {"RECORD 4 IS MISSING", "d.bin"});
    EXPECT_FALSE(runTimeMessage([&] { units.readDirect(40, 1, v, 12); }).empty());
    EXPECT_FALSE(runTimeMessage([&] { units.readDirect(40, 0, v, 4); }).empty());
    EXPECT_FALSE(runTimeMessage([&] { units.writeDirect(40, 1, v, 12); }).empty());
    EXPECT_FALSE(runTimeMessage([&] { units.read(40); }).empty());
    EXPECT_FALSE(runTimeMessage([&] {
                     units.open(42, path("z.bin"), Form::Unformatted, Access::Direct, 0);
                 }).empty());
}

// Opening, asking and closing; reads that cannot happen are run-time errors
// and no file is created by an open of an old file that is missing.
TEST_F(UnitsTest, OpenInquireClose) {
    Units units;
    EXPECT_FALSE(units.isOpen(5));
    expectNames(runTimeMessage([&] {
                    units.open(5, path("missing.dat"), Form::Formatted, Access::Sequential, 0,
                               Status::Old);
                }),
                {"missing.dat"});
    EXPECT_FALSE(vtest::fileExists(path("missing.dat")));
    EXPECT_FALSE(runTimeMessage([&] { units.open(5, dir, Form::Formatted); }).empty());
    EXPECT_FALSE(runTimeMessage([&] { units.read(5); }).empty());  // not open

    units.open(5, path("f.txt"), Form::Formatted);
    units.open(9, path("u.dat"), Form::Unformatted);
    EXPECT_TRUE(units.isOpen(5));
    EXPECT_TRUE(units.isFormatted(5));
    EXPECT_FALSE(units.isUnformatted(5));
    EXPECT_TRUE(units.isUnformatted(9));
    EXPECT_EQ(units.fileName(9), path("u.dat"));
    EXPECT_FALSE(runTimeMessage([&] { units.write(9, "text"); }).empty());
    EXPECT_FALSE(runTimeMessage([&] { units.writeRecord(5, "x", 1); }).empty());
    units.closeRange(1, 8);
    EXPECT_FALSE(units.isOpen(5));
    EXPECT_TRUE(units.isOpen(9));
    units.close(9);
    EXPECT_EQ(units.fileName(9), "");
    units.close(9);  // closing a closed unit does nothing
}

// An in-memory file holds exactly the bytes a real file would.
TEST_F(UnitsTest, MemoryFilesMatchRealFiles) {
    Units units;
    units.open(10, path("r.txt"), Form::Formatted);
    units.openMemory(11, "m.txt", "", Form::Formatted);
    units.open(12, path("r.bin"), Form::Unformatted);
    units.openMemory(13, "m.bin", "", Form::Unformatted);
    for (int u : {10, 11}) {
        units.write(u, " HEAD");
        units.write(u, "");
    }
    const float x[2] = {1.5f, -2.0f};
    for (int u : {12, 13}) units.writeRecord(u, x, sizeof x);
    const std::string text = units.memoryContents(11), bin = units.memoryContents(13);
    units.closeAll();
    EXPECT_EQ(vtest::readFile(path("r.txt")), text);
    EXPECT_EQ(vtest::readFile(path("r.bin")), bin);
    EXPECT_EQ(text, " HEAD\r\n\r\n");

    units.openMemory(14, "m.in", "a\r\nb", Form::Formatted);
    EXPECT_EQ(units.read(14), "a");
    EXPECT_EQ(units.read(14), "b");
    expectNames(runTimeMessage([&] { units.read(14); }), {"UNIT 14", "m.in", "RECORD 2"});
}

}  // namespace
