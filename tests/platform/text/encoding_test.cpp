#include <gtest/gtest.h>

#include <string>

#include "platform/text/Encoding.h"

using namespace talvex::text;

namespace {

// What each editor saves, read as the text it holds and written back byte for byte.
TEST(Encoding, EachFormReadAndWrittenBackAsItWas) {
    const struct {
        const char* nome;
        std::string bytes;
        Encoding encoding;
    } casos[] = {
        {"Windows-1252", "[Inicial]\r\nHist\xF3rico=Ca\xE7\x61\r\n", Encoding::Cp1252},
        {"UTF-8 without a mark", "[Inicial]\r\nHist\xC3\xB3rico=Ca\xC3\xA7\x61\r\n", Encoding::Utf8},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[Inicial]\r\nHist\xC3\xB3rico=Ca\xC3\xA7\x61\r\n", Encoding::Utf8Bom},
        {"UTF-16 little-endian", std::string("\xFF\xFE[\0I\0]\0\r\0\n\0\xF3\0=\0\x3D\xD8\x00\xDE", 20),
         Encoding::Utf16LeBom},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0[\0I\0]\0\r\0\n\0\xF3\0=\xD8\x3D\xDE\x00", 20),
         Encoding::Utf16BeBom},
    };
    const std::string esperado16 = "[I]\r\nó=😀";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const DecodedText d = DecodeText(c.bytes);
        EXPECT_EQ(d.encoding, c.encoding);
        if (c.encoding == Encoding::Utf16LeBom || c.encoding == Encoding::Utf16BeBom)
            EXPECT_EQ(d.text, esperado16);
        else
            EXPECT_EQ(d.text, "[Inicial]\r\nHistórico=Caça\r\n");
        EXPECT_EQ(EncodeText(d.text, d.encoding), c.bytes);
    }
    EXPECT_EQ(DecodeText("").encoding, Encoding::Cp1252);
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF").encoding, Encoding::Utf8Bom);
}

TEST(Encoding, BytesThatAreNoTextSayWhy) {
    const struct {
        const char* nome;
        std::string bytes;
        const char* motivo;
    } casos[] = {
        {"a UTF-8 mark before bytes that are not UTF-8", "\xEF\xBB\xBF[A]\r\nk=\xE7\r\n", "não é UTF-8 válido"},
        {"a UTF-16 mark before an odd count", std::string("\xFF\xFE[\0A", 5), "não é UTF-16 válido"},
        {"UTF-16 without its mark", std::string("[\0A\0]\0", 6), "caractere nulo"},
        {"a null in a UTF-16 text", std::string("\xFF\xFE[\0\0\0", 6), "caractere nulo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            DecodeText(c.bytes);
            ADD_FAILURE() << "read as text";
        } catch (const EncodingError& e) {
            EXPECT_NE(std::string(e.what()).find(c.motivo), std::string::npos) << e.what();
        }
    }
}

}  // namespace
