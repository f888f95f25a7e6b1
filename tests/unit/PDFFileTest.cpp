/*
 * Takes PDFFile through whole documents, from open over encoding, pages, fonts and pictures to
 * save and close, and checks page counts, error texts and the files on disk. The order of calls
 * matters: a font needs an open document and a page, and saving needs an open document. A font
 * failure stays in force until the next open, while pages and saving go on. Each test writes to
 * out.pdf in a folder named after the process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/PDFFile.h"

namespace {

namespace fs = std::filesystem;

// Copies the bytes, so the result does not depend on how long s lives.
std::string str(const String& s) { return std::string(s.view()); }

class PDFFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quorlin-pdf-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        out = (dir / "out.pdf").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string out;
};

TEST_F(PDFFileTest, FreshAndClosedDocumentsCannotBeSaved) {
    PDFFile pdf;
    EXPECT_EQ(pdf.pageCount(), 0);
    EXPECT_EQ(str(pdf.lastError()), "");
    EXPECT_FALSE(pdf.save());
    ASSERT_TRUE(pdf.open(out.c_str()));
    EXPECT_TRUE(pdf.setEncoding(""));
    EXPECT_TRUE(pdf.setEncoding("WinAnsiEncoding"));
    EXPECT_TRUE(pdf.newPage("A4", ""));
    EXPECT_EQ(pdf.pageCount(), 1);
    pdf.close();
    EXPECT_EQ(pdf.pageCount(), 0);
    // Closing drops the document with its page, so there is nothing left to save; a second close
    // does no harm. Since no save succeeded, the output path must not exist.
    EXPECT_FALSE(pdf.save());
    pdf.close();
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(PDFFileTest, SaveWritesAtomicallyAndLeavesNoTemporaryFile) {
    PDFFile pdf;
    ASSERT_TRUE(pdf.open(out.c_str()));
    pdf.setEncoding("WinAnsiEncoding");
    // No page was added: an open document can be saved without a call of newPage.
    EXPECT_TRUE(pdf.save());
    EXPECT_TRUE(fs::exists(out));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
    pdf.close();
}

TEST_F(PDFFileTest, PageSizesOrientationAndMetrics) {
    PDFFile pdf;
    ASSERT_TRUE(pdf.open(out.c_str()));
    pdf.setEncoding("WinAnsiEncoding");
    // Without a page the measures are 0 rather than an error.
    EXPECT_EQ(pdf.pageWidth(), 0.0f);
    EXPECT_EQ(pdf.pageCentre(), 0.0f);
    EXPECT_TRUE(pdf.newPage("a4", "landscape"));
    EXPECT_GT(pdf.pageWidth(), pdf.pageHeight());
    // Sizes are in points, 72 to the inch: the long side of A4, 297 mm, is 841.89, and the 4
    // inches of the next page are 288.
    EXPECT_EQ(str(String(static_cast<double>(pdf.pageWidth()))), "841.89");
    EXPECT_TRUE(pdf.newPage("us4x6", "Portrait"));
    EXPECT_EQ(str(String(static_cast<double>(pdf.pageWidth()))), "288");
    // The name is matched without regard to case, but the space at its end is not trimmed.
    EXPECT_FALSE(pdf.newPage("A4 ", ""));
    EXPECT_EQ(str(pdf.lastError()), "Unknown page size");
    // The refused size still adds a page: two accepted calls and this one make 3.
    EXPECT_EQ(pdf.pageCount(), 3);
    pdf.close();
}

TEST_F(PDFFileTest, FontFailuresAreStickyButPagesAndSaveGoOn) {
    PDFFile pdf;
    EXPECT_FALSE(pdf.setFont("Helvetica", "12"));
    EXPECT_EQ(str(pdf.lastError()), "PDF not open");
    ASSERT_TRUE(pdf.open(out.c_str()));
    EXPECT_EQ(str(pdf.lastError()), "");
    pdf.setEncoding("WinAnsiEncoding");
    // The document is open now, but a font can be set only once there is a page.
    EXPECT_FALSE(pdf.setFont("Helvetica", "12"));
    EXPECT_EQ(str(pdf.lastError()), "No page available for operation");
    EXPECT_TRUE(pdf.newPage("A4", ""));  // the flag stays set: the font is not applied
    ASSERT_TRUE(pdf.open(out.c_str()));  // a new document clears it
    pdf.setEncoding("WinAnsiEncoding");
    EXPECT_TRUE(pdf.newPage("A4", ""));
    EXPECT_TRUE(pdf.setFont("times-bolditalic", "12pt"));
    // The size is kept as the text that was given, unit included.
    EXPECT_EQ(str(pdf.fontSize()), "12pt");
    EXPECT_FALSE(pdf.setFont("Helvetica", "0"));
    EXPECT_EQ(str(pdf.lastError()), "System Error.");
    // A failed call leaves the font set before it in place.
    EXPECT_EQ(str(pdf.fontName()), "times-bolditalic");
    // The name and size are fine in themselves; the call fails because of the size 0 before it,
    // and the error text is still that of the first failure.
    EXPECT_FALSE(pdf.setFont("Courier", "10"));  // sticky
    EXPECT_EQ(str(pdf.lastError()), "System Error.");
    EXPECT_TRUE(pdf.newPage("A4", ""));
    EXPECT_TRUE(pdf.save());
    pdf.close();
}

TEST_F(PDFFileTest, UnknownFontAndMissingTrueTypeFile) {
    PDFFile pdf;
    ASSERT_TRUE(pdf.open(out.c_str()));
    pdf.setEncoding("WinAnsiEncoding");
    pdf.newPage("A4", "");
    // The leading space counts as part of the name, so this is not Helvetica.
    EXPECT_FALSE(pdf.setFont(" Helvetica", "12"));
    EXPECT_EQ(str(pdf.lastError()), "Unknown font");
    // A font that cannot be loaded says why, whatever failed before.
    EXPECT_EQ(str(pdf.loadTrueTypeFont((dir / "missing.ttf").c_str())), "");
    EXPECT_EQ(str(pdf.lastError()), "the file cannot be read, or is larger than 256 MiB");
    EXPECT_TRUE(pdf.save());
    pdf.close();
}

// The message is kept misspelt, as the program has always written it.
TEST(PDFFileMessages, CreateFailureKeepsItsSpelling) {
    EXPECT_STREQ(PDFFile::createFailedMessage, "Unable to create PDF ojbect");
}

// Pictures belong to the document that loaded them: the next document loads
// them again instead of drawing the handles of a freed one.
TEST_F(PDFFileTest, PicturesAreLoadedAgainIntoTheNextDocument) {
    // Taken from the source tree, so the test does not depend on the folder it is run from.
    const std::string picture = std::string(QUORLIN_SOURCE_DIR) + "/fuzz/fixtures/p.png";
    PDFFile pdf;
    // One PDFFile serves both documents; the second pass is the one that would draw stale handles.
    for (int document = 0; document < 2; ++document) {
        ASSERT_TRUE(pdf.open(out.c_str()));
        pdf.setEncoding("WinAnsiEncoding");
        ASSERT_TRUE(pdf.newPage("A4", ""));
        EXPECT_TRUE(pdf.insertImage(picture.c_str(), 10, 10, 0, 0)) << document;
        EXPECT_TRUE(pdf.insertScaledImage(picture.c_str(), 50, 10, 200)) << document;
        EXPECT_TRUE(pdf.save());
        pdf.close();
    }
}

}  // namespace
