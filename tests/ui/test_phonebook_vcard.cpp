// vCard files: what is written, what is read from 3.0 and 2.1 cards, folded
// and damaged files, and the import into a storage with its limits.
#include <gtest/gtest.h>

#include <QFile>

#include "phonebook/pb_vcard.h"
#include "tests/ui/test_phonebook_fixture.h"

namespace {

// Starts from a zeroed record and encodes name in the current code page before a bounded copy.
// numbers[i] goes to slot i in order. strncpy copies at most size - 1 bytes, so the zeroed last
// byte always ends the string.
_VELK_CONTACT_RECORD named(const QString& name, std::vector<std::string> numbers = {}) {
    _VELK_CONTACT_RECORD r{};
    const QByteArray bytes = codepage::FromQString(name);
    codepage::CopyText(r.name, sizeof r.name, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    for (std::size_t i = 0; i < numbers.size(); ++i)
        std::strncpy(r.numbers[i].number, numbers[i].c_str(), sizeof r.numbers[i].number - 1);
    return r;
}

// Decodes with the code page active now, so it reads a name correctly only if the same page was
// set when the record was built.
QString nameOf(const _VELK_CONTACT_RECORD& r) { return codepage::ToQString(r.name, sizeof r.name); }

class PhonebookVCard : public ::testing::Test {
protected:
    // Each test starts with CP936; a test that switches page sets CP936 back before it ends.
    void SetUp() override { codepage::SetName("CP936"); }
};

TEST_F(PhonebookVCard, RoundTripKeepsChineseGreekAndAccentedNamesAndEveryField) {
    // Records hold the configured code page: with UTF-8 every name survives;
    // CP936 has Chinese, the Greek letters without accents and the pinyin
    // vowels, and each of those survives there.
    const struct {
        const char* codePage;
        QStringList names;
    } pages[] = {{"UTF-8",
                  {QStringLiteral("张伟"), QStringLiteral("Αλέξανδρος Παπαδόπουλος"), QStringLiteral("Jörg Ærø Çelik"),
                   QStringLiteral("Plain; with, commas\\")}},
                 {"CP936",
                  {QStringLiteral("张伟"), QStringLiteral("ΑΘΗΝΑ Αθηνα"), QStringLiteral("José Müller"),
                   QStringLiteral("Plain; with, commas\\")}}};
    for (const auto& page : pages) {
        // The page is set before the records are built, because named() and nameOf encode and
        // decode with the active page.
        codepage::SetName(page.codePage);
        const QStringList& names = page.names;
        std::vector<_VELK_CONTACT_RECORD> records;
        // For record i the slots get "+86i", an empty string and "55". For example record 1 has
        // mobile "+861", no home number and PHONE1 "55".
        for (int i = 0; i < names.size(); ++i) records.push_back(named(names[i], {"+86" + std::to_string(i), "", "55"}));
        std::strcpy(records[0].email, "zw@example.cn");
        // The newline checks that the note is escaped on writing and restored on reading.
        std::strcpy(records[0].note, "line one\nline two");
        std::strcpy(records[0].url, "http://example.cn");
        // Names are checked before the file is written, so a later mismatch lies in Write or
        // Parse, not in the code page conversion.
        for (int i = 0; i < names.size(); ++i) ASSERT_EQ(nameOf(records[static_cast<std::size_t>(i)]), names[i]) << page.codePage;

        const QByteArray file = pbvcard::Write(records);
        // Output opens with a version 3.0 card using CRLF line ends.
        EXPECT_TRUE(file.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
        const pbvcard::ReadResult back = pbvcard::Parse(file);
        EXPECT_EQ(back.skipped, 0u);
        ASSERT_EQ(back.records.size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(nameOf(back.records[i]), names[static_cast<int>(i)]);
            EXPECT_STREQ(back.records[i].numbers[SLOT_MOBILE].number, records[i].numbers[SLOT_MOBILE].number);
            // An empty number slot must come back empty, not filled from a neighbouring slot.
            EXPECT_EQ(back.records[i].numbers[SLOT_HOME].number[0], 0);
            EXPECT_STREQ(back.records[i].numbers[SLOT_PHONE1].number, "55");
        }
        EXPECT_STREQ(back.records[0].email, "zw@example.cn");
        EXPECT_STREQ(back.records[0].note, "line one\nline two");
        EXPECT_STREQ(back.records[0].url, "http://example.cn");
    }
    // Puts back the page SetUp sets, since the loop ended on its last entry.
    codepage::SetName("CP936");
}

TEST_F(PhonebookVCard, LongLinesAreFoldedOnCharacterBoundariesAndUnfolded) {
    const QString name = QString(60, QChar(0x4E2D));  // 180 bytes of UTF-8
    // Only name.left(40) goes into the record, so 40 characters are expected back after folding
    // and unfolding.
    const QByteArray file = pbvcard::Write({named(name.left(40))});
    // Splitting on LF leaves each CR on its line, which is why the limit is 76.
    for (const QByteArray& line : file.split('\n')) {
        EXPECT_LE(line.size(), 76);  // 75 octets and the CR
        // Decoding to QString and encoding again gives the same bytes only if the line is valid
        // UTF-8, so a fold inside a three-byte character fails here.
        EXPECT_TRUE(QString::fromUtf8(line).toUtf8() == line) << "a cut inside a character";
    }
    const auto back = pbvcard::Parse(file);
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(nameOf(back.records[0]), name.left(40));
}

TEST_F(PhonebookVCard, ReadsVersion21WithQuotedPrintableAndBareTypes) {
    // The 2.1 card carries a quoted-printable N whose soft break "=\r\n" joins "Jos=C3=" with
    // "=A9" to give é. The 3.0 card uses bare LF, an "item1." group prefix, a lowercase type and a
    // folded TEL value.
    const QByteArray file =
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Jos=C3=\r\n=A9;;;\r\n"
        "TEL;HOME;VOICE:030111\r\nTEL;CELL:0170222\r\nTEL;WORK:0303\r\nTEL;FAX:0304\r\n"
        "EMAIL;INTERNET:jm@example.de\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\nVERSION:3.0\nitem1.TEL;type=CELL:\n  +33 6 12\nFN:\n N:;Zoé;;;\nEND:VCARD\n";
    const auto back = pbvcard::Parse(file);
    ASSERT_EQ(back.records.size(), 2u);
    const auto& a = back.records[0];
    // N gives family then given name, and the record shows given name first.
    EXPECT_EQ(nameOf(a), QStringLiteral("José Müller"));
    // Bare types map as CELL to mobile, HOME to home, WORK to PHONE1 and FAX to PHONE2, with VOICE
    // ignored.
    EXPECT_STREQ(a.numbers[SLOT_MOBILE].number, "0170222");
    EXPECT_STREQ(a.numbers[SLOT_HOME].number, "030111");
    EXPECT_STREQ(a.numbers[SLOT_PHONE1].number, "0303");
    EXPECT_STREQ(a.numbers[SLOT_PHONE2].number, "0304");
    EXPECT_STREQ(a.email, "jm@example.de");
    // The folded value is joined and comes back without leading white space.
    EXPECT_STREQ(back.records[1].numbers[SLOT_MOBILE].number, "+33 6 12");
}

TEST_F(PhonebookVCard, DamagedOrForeignFilesGiveWhatTheyCanAndCountTheRest) {
    const struct {
        const char* what;
        QByteArray file;
        std::size_t read, skipped;
    } cases[] = {
        {"not a vCard", QByteArray("\x00\x01garbage\xff\xfe", 12), 0, 0},
        {"cut off", "BEGIN:VCARD\r\nFN:Ok\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Half", 1, 1},
        {"empty card", "BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Acme\r\nEND:VCARD\r\n", 0, 1},
        {"card without end", "BEGIN:VCARD\r\nFN:A\r\nBEGIN:VCARD\r\nFN:B\r\nEND:VCARD\r\n", 1, 1},
        {"no colon lines", "BEGIN:VCARD\r\nFN:C\r\njunk line\r\n\r\nEND:VCARD\r\n", 1, 0},
    };
    // Cut off: the first card is read and the unfinished second is skipped. A card with only ORG
    // gives nothing and counts as skipped. A BEGIN inside an open card skips A and keeps B. Lines
    // without a colon and blank lines are ignored. The first case gives its length, 12, because
    // the zero byte would end a plain C string.
    for (const auto& c : cases) {
        const auto back = pbvcard::Parse(c.file);
        EXPECT_EQ(back.records.size(), c.read) << c.what;
        EXPECT_EQ(back.skipped, c.skipped) << c.what;
    }
}

class PhonebookVCardImport : public PhonebookWindow {};

// The SIM takes one number and two contacts, and the file holds three cards plus a broken tail.
TEST_F(PhonebookVCardImport, ImportFitsToTheShownStorageAndReportsSkipped) {
    ChangeSizes(STORAGE_SIM, [](_VELK_FIELD_SIZES& f) {
        f.numberSlots = 1;
        f.contactCapacity = 2;
    });
    QByteArray file = pbvcard::Write({named(QStringLiteral("Ann"), {"1", "2"}), named(QStringLiteral("Bo"), {"3"}),
                                      named(QStringLiteral("Cy"), {"4"})});
    // An unfinished card is appended after the three whole ones.
    file += "BEGIN:VCARD\r\nFN:broken";
    QFile f(FilePath("in.vcf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    // Open questions get in.vcf and save questions get an empty name.
    book_->AskFileName = [this](bool save, const QString&, const QString&) { return save ? QString() : FilePath("in.vcf"); };
    Show(pbclip::kSimRoot);
    // Imports into the storage on show, which here is the SIM.
    book_->MIImportVCardClick();
    const auto sim = Stored(STORAGE_SIM);
    // Ann and Bo fit; Cy is refused because the SIM is full.
    ASSERT_EQ(sim.size(), 2u);
    EXPECT_STREQ(sim[0].name, "Ann");
    EXPECT_EQ(sim[0].numbers[SLOT_HOME].number[0], 0);  // the SIM keeps one number
    EXPECT_TRUE(Shown(Text(4049).arg(Text(4003))));
    // The summary box is Text(4087) filled with 2 and 2.
    EXPECT_TRUE(Shown(Text(4087).arg(2).arg(2)));
    EXPECT_EQ(Rows(), 2);

    // Export writes the checked rows as a file that reads back.
    book_->AskFileName = [this](bool save, const QString&, const QString&) { return save ? FilePath("out") : QString(); };
    Check();
    // Given "out", the export writes out.vcf, so the extension is added to the chosen name.
    book_->MIExportVCardClick();
    QFile out(FilePath("out.vcf"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Both imported rows were checked, so both cards read back.
    EXPECT_EQ(pbvcard::Parse(out.readAll()).records.size(), 2u);
}

}  // namespace
