/*
 * Tests XmlDocument, a TinyXML document, on loads from memory, loads from files and saves. Memory
 * loads are checked for line-end handling, a zero byte ending the text, the given length being
 * honoured and replacement of an earlier document. File loads are checked for unscrambling by
 * extension in any case, missing, empty and null inputs, Windows-style names and binary reading.
 * Saves are checked for scrambling under XMLX names, use of the stored name and failed writes.
 * Print turns a document into text through TiXmlPrinter so two documents compare as strings, and
 * Scrambled gives the bytes an .xmlx file holds.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "resource/XmlDocument.h"
#include "TempDir.h"
#include "zor/Files.h"
#include "zor/Log.h"

namespace {

std::string Print(const TiXmlDocument& doc) {
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.CStr();
}

// Scramble works in place on a buffer and a length, so the copy taken by value is changed and
// returned.
std::string Scrambled(std::string text) {
    XmlDocument::Scramble(&text[0], text.size());
    return text;
}

const char* kPlain = "<root><entry Type=\"3\">text</entry></root>";

TEST(XmlMemory, LineEndsCountAsOneLineEach) {
    XmlDocument doc;
    // "\r\n" counts as one line end, so the unclosed <b> is reported on row 3. The next cases show
    // that "\r\r" and "\n\r\n" each count as two ends.
    EXPECT_FALSE(doc.LoadMemory("<a>\r\n\r\n<b></a>", 15));
    EXPECT_EQ(doc.ErrorRow(), 3);
    EXPECT_FALSE(doc.LoadMemory("<a>\r\r<b></a>", 12));
    EXPECT_EQ(doc.ErrorRow(), 3);
    EXPECT_FALSE(doc.LoadMemory("<a>\n\r\n<b></a>", 13));
    EXPECT_EQ(doc.ErrorRow(), 3);
    EXPECT_TRUE(doc.LoadMemory("<a/>\r", 5));
    XmlDocument same;
    ASSERT_TRUE(same.LoadMemory("<a>\r\n<b x=\"1\"/>\r</a>\r\n", 22));
    XmlDocument unix;
    ASSERT_TRUE(unix.LoadMemory("<a>\n<b x=\"1\"/>\n</a>\n", 20));
    // Both documents print the same because every line end becomes "\n".
    EXPECT_EQ(Print(same), Print(unix));
    // Past the first bytes, inside a value, where a line end left as it was would show.
    const char value[] = "<root><entry Name=\"one\r\ntwo\rthree\" Next=\"four\r\n\"/></root>";
    XmlDocument values;
    ASSERT_TRUE(values.LoadMemory(value, sizeof value - 1));
    // Inside attribute values, "\r\n" and a lone "\r" also become "\n".
    EXPECT_STREQ(values.RootElement()->FirstChildElement()->Attribute("Name"), "one\ntwo\nthree");
    EXPECT_STREQ(values.RootElement()->FirstChildElement()->Attribute("Next"), "four\n");
}

TEST(XmlMemory, ZeroByteEndsTheText) {
    XmlDocument doc;
    const char withTail[] = "<a/>\0<<<not xml";
    // The length drops the literal's terminator. The zero after <a/> ends the text, so the rest is
    // never parsed.
    EXPECT_TRUE(doc.LoadMemory(withTail, sizeof withTail - 1));
    const char cut[] = "<a>\0</a>";
    EXPECT_FALSE(doc.LoadMemory(cut, sizeof cut - 1));
    EXPECT_FALSE(doc.LoadMemory("\0<a/>", 5));
    // A zero in the first byte leaves no text, which is reported as an empty document.
    EXPECT_EQ(doc.ErrorId(), TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY);
    // Past the first bytes too: nothing behind the zero is read, not even for the limits.
    std::string deepBehind = std::string("<root/>") + std::string(25, ' ') + '\0';
    // After the zero come kMaxDepth + 1 nested elements, one more than the depth limit. The load
    // succeeds only because scanning stops at the zero.
    for (int i = 0; i <= XmlDocument::kMaxDepth; ++i) deepBehind += "<a>";
    EXPECT_TRUE(doc.LoadMemory(deepBehind.data(), static_cast<int>(deepBehind.size()))) << doc.ErrorDesc();
}

TEST(XmlMemory, LengthIsHonoured) {
    XmlDocument doc;
    EXPECT_TRUE(doc.LoadMemory("<a/><b", 4));  // the rest lies beyond the length
    // A null buffer with a nonzero length counts as an empty document.
    EXPECT_FALSE(doc.LoadMemory(nullptr, 4));
    EXPECT_EQ(doc.ErrorId(), TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY);
    XmlDocument other;
    EXPECT_FALSE(other.LoadMemory("<a/>", 0));
    EXPECT_STREQ(other.ErrorDesc(), "Error document empty.");
}

TEST(XmlMemory, LoadReplacesThePreviousDocument) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadMemory("<first/>", 8));
    ASSERT_TRUE(doc.LoadMemory("<second/>", 9));
    EXPECT_STREQ(doc.RootElement()->Value(), "second");
    // Nothing from the first load remains beside the second root.
    EXPECT_EQ(doc.RootElement()->NextSiblingElement(), nullptr);
}

TEST(XmlFile, ScrambledExtensionInAnyCaseIsUnscrambled) {
    TempDir dir;
    // The .xmlx extension is matched in any letter case.
    for (const char* name : {"a.xmlx", "b.XMLX", "c.XmlX"}) {
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(dir.Write(name, Scrambled(kPlain)).c_str(), TIXML_ENCODING_UNKNOWN)) << name;
        EXPECT_STREQ(doc.RootElement()->FirstChildElement()->Attribute("Type"), "3");
    }
    // Only the final extension counts, so "e.xmlx.bak" is read as plain text, like the other two
    // names.
    for (const char* name : {"d.xml", "noextension", "e.xmlx.bak"}) {
        XmlDocument doc;
        EXPECT_TRUE(doc.LoadFile(dir.Write(name, kPlain).c_str(), TIXML_ENCODING_UNKNOWN)) << name;
    }
    XmlDocument doc;
    // Scrambled bytes under an .xml name are parsed as they stand and fail.
    EXPECT_FALSE(doc.LoadFile(dir.Write("f.xml", Scrambled(kPlain)).c_str(), TIXML_ENCODING_UNKNOWN));
}

TEST(XmlFile, MissingAndEmptyFiles) {
    TempDir dir;
    // The capture collects log lines written during this test so that the last check can find
    // none.
    zor::LogCapture capture;
    XmlDocument missing;
    EXPECT_FALSE(missing.LoadFile(dir.Path("none.xml").c_str(), TIXML_ENCODING_UNKNOWN));
    EXPECT_EQ(missing.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
    EXPECT_STREQ(missing.ErrorDesc(), "Failed to open file");
    XmlDocument empty;
    EXPECT_FALSE(empty.LoadFile(dir.Write("empty.xml", "").c_str(), TIXML_ENCODING_UNKNOWN));
    EXPECT_EQ(empty.ErrorId(), TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY);
    XmlDocument none;
    EXPECT_FALSE(none.LoadFile(static_cast<const char*>(nullptr), TIXML_ENCODING_UNKNOWN));
    EXPECT_FALSE(none.LoadFile(static_cast<FILE*>(nullptr)));
    EXPECT_FALSE(none.LoadScrambledFile(nullptr));
    EXPECT_TRUE(capture.Records().empty());  // disk failures write no log line
}

TEST(XmlFile, NameFormsAndStoredName) {
    TempDir dir;
    dir.Write("sub/conf.xml", kPlain);
    std::string windowsName = dir.Path() + "\\sub\\conf.xml";
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(windowsName.c_str(), TIXML_ENCODING_UNKNOWN));
    // The stored name is the native form of the given name, with backslashes turned into '/' on
    // Linux.
    EXPECT_EQ(std::string(doc.Value()), zor::ToNativeFileName(windowsName.c_str()));  // '/' on Linux
    // Loading with only an encoding reloads from the stored name.
    EXPECT_TRUE(doc.LoadFile(TIXML_ENCODING_UNKNOWN));
    EXPECT_TRUE(doc.LoadFile(std::string(dir.Path("sub/conf.xml"))));
}

TEST(XmlSave, XmlxNamesAreSavedScrambledAndLoadBackEqual) {
    TempDir dir;
    XmlDocument original;
    ASSERT_TRUE(original.LoadMemory(kPlain, static_cast<int>(strlen(kPlain))));
    const std::string scrambledName = dir.Path("out.XmlX");
    ASSERT_TRUE(original.SaveFile(scrambledName));
    std::string bytes = TempDir::Read(scrambledName);
    ASSERT_FALSE(bytes.empty());
    // On disk the first byte is '<' scrambled, not '<' itself.
    EXPECT_EQ(bytes[0], static_cast<char>('<' ^ 0x6B));
    XmlDocument back;
    ASSERT_TRUE(back.LoadFile(scrambledName.c_str(), TIXML_ENCODING_UNKNOWN));
    EXPECT_EQ(Print(back), Print(original));

    const std::string plainName = dir.Path("out.xml");
    ASSERT_TRUE(original.SaveFile(plainName.c_str()));
    EXPECT_EQ(TempDir::Read(plainName)[0], '<');
    // A save into a directory that does not exist returns false.
    EXPECT_FALSE(original.SaveFile(dir.Path("no/such/dir/x.xml").c_str()));
}

TEST(XmlSave, SaveWithTheStoredName) {
    TempDir dir;
    // The name given to the constructor is the one SaveFile() uses. Its .xmlx extension makes the
    // save scrambled.
    XmlDocument doc(dir.Path("stored.xmlx").c_str());
    doc.LinkEndChild(new TiXmlElement("root"));
    ASSERT_TRUE(doc.SaveFile());
    XmlDocument back;
    EXPECT_TRUE(back.LoadFile(dir.Path("stored.xmlx").c_str(), TIXML_ENCODING_UNKNOWN));
    EXPECT_STREQ(back.RootElement()->Value(), "root");
}

// Files are read in binary: scrambled bytes 0x0D 0x0A and 0x1A (Ctrl-Z, the end of a text-mode
// file on Windows) come through as they are.
TEST(XmlFile, ScrambledBytesThatTextModeWouldChange) {
    const char mask = static_cast<char>(XmlDocument::kScrambleMask);
    // Characters whose scrambled bytes are 0x1A, 0x0D and 0x0A.
    const std::string value = {static_cast<char>(0x1A ^ mask), static_cast<char>(0x0D ^ mask), static_cast<char>(0x0A ^ mask)};
    const std::string plain = "<a v=\"" + value + value + "\">" + value + "</a>";
    std::string scrambled = plain;
    for (char& c : scrambled) c = static_cast<char>(c ^ mask);
    // These two guards confirm that the file really holds Ctrl-Z and CR LF, so the load tests
    // them.
    ASSERT_NE(scrambled.find('\x1A'), std::string::npos);
    ASSERT_NE(scrambled.find("\r\n"), std::string::npos);
    TempDir dir;
    const std::string file = dir.Write("bytes.xmlx", scrambled);
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(file.c_str(), TIXML_ENCODING_UNKNOWN)) << doc.ErrorDesc();
    // Reading in text mode would stop at 0x1A or shorten CR LF, which would change both the
    // attribute and the text.
    EXPECT_EQ(std::string(doc.RootElement()->Attribute("v")), value + value);
    EXPECT_EQ(std::string(doc.RootElement()->GetText()), value);
}

// The name a document saves under is the one it loads from; a write or a scrambling pass
// that fails is a failed save, never plain text under an XMLX name reported as done.
TEST(XmlSave, NativeNamesAndFailedWrites) {
    TempDir dir;
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadMemory(kPlain, static_cast<int>(strlen(kPlain))));
    // This creates the sub directory so the save below has a place to go.
    dir.Write("sub/keep.txt", "");
    const std::string windowsName = dir.Path() + "\\sub\\saved.xmlx";
    ASSERT_TRUE(doc.SaveFile(windowsName));
    // The save under backslashes lands at the forward-slash path.
    EXPECT_FALSE(TempDir::Read(dir.Path("sub/saved.xmlx")).empty());
    XmlDocument back;
    EXPECT_TRUE(back.LoadFile(windowsName.c_str(), TIXML_ENCODING_UNKNOWN));
    EXPECT_EQ(Print(back), Print(doc));

#ifndef _WIN32  // a full device: /dev/full
    if (access("/dev/full", W_OK) == 0) {
        ASSERT_EQ(symlink("/dev/full", dir.Path("full.xmlx").c_str()), 0);
        ASSERT_EQ(symlink("/dev/full", dir.Path("full.xml").c_str()), 0);
        EXPECT_FALSE(doc.SaveFile(dir.Path("full.xmlx")));
        EXPECT_FALSE(doc.SaveFile(dir.Path("full.xml")));
    }
#endif
}

}  // namespace
