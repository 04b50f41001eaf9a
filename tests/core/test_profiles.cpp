// The profile store: record layout on disk, scrambling, the shipped profiles
// and every store operation on good, missing and damaged files.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <cstring>

#include "connect/domain/profile.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "tests/fixture/core_fixture.h"

namespace {

// An empty apn gives apnMode "1" with an empty apn field, and any other apn gives "0" with that
// apn. So makeProfile("dup", "first") and makeProfile("dup", "second") share a name and differ
// only in apn, which lets a test tell duplicates apart.
ProfileRecord makeProfile(const std::string& name, const std::string& apn = {}) {
    ProfileRecord r{};
    profiles::SetField(r.name, name);
    profiles::SetField(r.number, "*99#");
    profiles::SetField(r.apnMode, apn.empty() ? "1" : "0");
    profiles::SetField(r.apn, apn);
    profiles::SetField(r.dnsMode, "1");
    profiles::SetField(r.pdpMode, "1");
    profiles::SetField(r.pdpType, "IP");
    profiles::SetField(r.auth, "PAP");
    profiles::SetField(r.askFlag, "0");
    profiles::SetField(r.saveFlag, "0");
    return r;
}

class Profiles : public CoreFixture {
protected:
    // Loading the default and then the factory profile fills CurrentProfile and FactoryProfile
    // before any test body uses them.
    void SetUp() override {
        CoreFixture::SetUp();
        profiles::LoadDefault();
        profiles::LoadFactory();
    }
    // Reading failure becomes an empty array, so a missing config and an empty one compare equal
    // here.
    QByteArray config() const { return files::ReadAll(profiles::ConfigPath()).value_or(QByteArray()); }
    // The result code of ReadAll is ignored, so on a damaged file this still lists the whole
    // records read before the damage.
    std::vector<std::string> names() const {
        std::vector<ProfileRecord> rs;
        profiles::ReadAll(&rs);
        std::vector<std::string> n;
        for (const auto& r : rs) n.push_back(profiles::Field(r.name));
        return n;
    }
    // Records are written back to back, sizeof(ProfileRecord) bytes each, replacing the whole
    // file.
    void writeConfig(const std::vector<ProfileRecord>& rs) {
        ASSERT_TRUE(files::WriteAtomic(profiles::ConfigPath(), rs.data(), rs.size() * sizeof(ProfileRecord), true));
    }
    // Only the permission bits are kept, so an owner-only file gives 0600. A failed stat gives -1,
    // which never equals an expected mode.
    static int mode(const QString& path) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
        return st.st_mode & 0777;
    }
    // With the three shipped records the file grows from 1371 to 1374 bytes, leaving a trailing
    // piece shorter than a record.
    void damageConfig() {
        QByteArray d = config();
        d.append("xyz", 3);   // a cut or extended file: not a multiple of 457
        ASSERT_TRUE(files::WriteAtomic(profiles::ConfigPath(), d, true));
    }
};

TEST(ProfileScramble, LimitsAndRoundTrips) {
    struct Case {
        std::string plain;
        bool accepted;
    } cases[] = {
        {"", true},
        {"user@operator", true},
        {std::string(103, 'a'), true},    // 103 bytes and the NUL fill the field
        {std::string(104, 'a'), false},   // would leave no room for the NUL
        {std::string(200, 'b'), false},
    };
    // Each field is first filled with 0x55, so bytes that Scramble leaves unwritten stay visible.
    for (const auto& c : cases) {
        char field[104];
        std::memset(field, 0x55, sizeof field);
        // An accepted text is stored as the complement of each byte followed by a NUL. For example
        // 'a' (0x61) becomes 0x9e. After a refusal the field must read back empty.
        EXPECT_EQ(profiles::Scramble(c.plain, field), c.accepted) << c.plain.size();
        if (c.accepted) {
            EXPECT_EQ(profiles::Unscramble(field), c.plain);
            for (std::size_t i = 0; i < c.plain.size(); ++i)
                ASSERT_EQ(static_cast<unsigned char>(field[i]), static_cast<unsigned char>(~c.plain[i] & 0xff));
            EXPECT_EQ(field[c.plain.size()], 0);
        } else {
            EXPECT_EQ(profiles::Unscramble(field), "");
        }
    }
}

TEST(ProfileFields, TextIsCutOnACharacterBoundary) {
    ProfileRecord r{};
    // Ten double-byte characters (20 bytes) into the 20-byte name: nine fit.
    const std::string ten = codepage::FromQString(QString::fromUtf8("中华人民共和国北京市")).toStdString();
    ASSERT_EQ(ten.size(), 20u);
    profiles::SetField(r.name, ten);
    EXPECT_EQ(profiles::Field(r.name), ten.substr(0, 18));
    EXPECT_EQ(r.name[18], 0);
    // A single-byte tail still fills the field to its last byte.
    profiles::SetField(r.number, std::string(25, '9'));
    EXPECT_EQ(profiles::Field(r.number), std::string(19, '9'));
}

TEST(ProfileScramble, ByteFFCutsTheTextAndFieldsAreReadWithinTheirWidth) {
    char field[104];
    // The complement of 0xff is 0, so that byte becomes the terminator and only "ab" reads back.
    ASSERT_TRUE(profiles::Scramble(std::string("ab\xff" "cd"), field));
    EXPECT_EQ(profiles::Unscramble(field), "ab");
    // A field without any NUL is read to its width, never beyond.
    std::memset(field, 0x9e, sizeof field);
    EXPECT_EQ(profiles::Unscramble(field), std::string(104, 'a'));
    ProfileRecord r;
    // A record filled with 'x' has no terminators, so Field must return exactly the field width:
    // 20 bytes for name and 5 for pdpType.
    std::memset(&r, 'x', sizeof r);
    EXPECT_EQ(profiles::Field(r.name), std::string(20, 'x'));
    EXPECT_EQ(profiles::Field(r.pdpType), std::string(5, 'x'));
}

// The factory profile dials *99# with apnMode "1" and is byte for byte the current profile loaded
// from the default file.
TEST_F(Profiles, ShippedFilesHoldThreeBuiltInProfilesReadableByTheOwnerOnly) {
    EXPECT_EQ(names().size(), 3u);
    const ProfileRecord& factory = profiles::FactoryProfile();
    EXPECT_EQ(profiles::Field(factory.number), "*99#");
    EXPECT_EQ(profiles::Field(factory.apnMode), "1");
    EXPECT_EQ(std::memcmp(&factory, &profiles::CurrentProfile(), sizeof factory), 0);
    EXPECT_EQ(mode(profiles::ConfigPath()), 0600);
    EXPECT_EQ(mode(profiles::DefaultPath()), 0600);
}

TEST_F(Profiles, FindFailsWhenNoNameMatchesAndLeavesTheResultAlone) {
    // Find compares names exactly, with no trimming. A failed Find leaves *out as it was, and a
    // missing config makes Find fail.
    writeConfig({makeProfile("one"), makeProfile(" padded ")});
    ProfileRecord out = makeProfile("untouched");
    EXPECT_FALSE(profiles::Find("padded", &out));   // the trimmed name of a stored " padded "
    EXPECT_EQ(profiles::Field(out.name), "untouched");
    EXPECT_TRUE(profiles::Find(" padded ", &out));
    EXPECT_EQ(profiles::Field(out.name), " padded ");
    QFile::remove(profiles::ConfigPath());
    EXPECT_FALSE(profiles::Find("one", &out));
}

TEST_F(Profiles, DamagedConfigIsNeitherListedPastTheDamageNorChanged) {
    // ReadAll reports Damaged but still returns the three whole records. Every write then refuses
    // and the bytes on disk stay the same.
    damageConfig();
    const QByteArray before = config();
    std::vector<ProfileRecord> rs;
    EXPECT_EQ(profiles::ReadAll(&rs), profiles::ListResult::Damaged);
    EXPECT_EQ(rs.size(), 3u);   // only the whole records
    EXPECT_FALSE(profiles::Append(makeProfile("new")));
    EXPECT_FALSE(profiles::Replace(makeProfile("Internet APN"), makeProfile("x")));
    EXPECT_FALSE(profiles::SetDefault("Internet APN"));
    EXPECT_FALSE(profiles::Delete("Internet APN"));
    EXPECT_FALSE(profiles::StoreCurrent());
    EXPECT_EQ(config(), before);
}

TEST_F(Profiles, AppendCreatesAMissingFileOwnerOnly) {
    QFile::remove(profiles::ConfigPath());
    // The file created by Append is owner-only. Each append adds one 457-byte record.
    ASSERT_TRUE(profiles::Append(makeProfile("first")));
    EXPECT_EQ(names(), std::vector<std::string>{"first"});
    EXPECT_EQ(mode(profiles::ConfigPath()), 0600);
    ASSERT_TRUE(profiles::Append(makeProfile("second")));
    EXPECT_EQ(config().size(), 2 * 457);
}

TEST_F(Profiles, DeleteRemovesTheLastMatchAndNeverLeavesTheTempFile) {
    const ProfileRecord current = profiles::CurrentProfile();
    // There are two "dup" records, with apn "first" and apn "second". Delete removes the later
    // one, so Find then returns apn "first". The second Delete brings the count back to three. An
    // unknown name fails, and so does the current profile's name.
    writeConfig({current, makeProfile("b"), makeProfile("c"), makeProfile("dup", "first"), makeProfile("dup", "second")});
    ASSERT_TRUE(profiles::Delete("dup"));
    ProfileRecord r;
    ASSERT_TRUE(profiles::Find("dup", &r));
    EXPECT_EQ(profiles::Field(r.apn), "first");
    EXPECT_FALSE(QFile::exists(profiles::TempPath()));
    EXPECT_EQ(mode(profiles::ConfigPath()), 0600);
    ASSERT_TRUE(profiles::Delete("dup"));   // the last non-built-in one
    EXPECT_EQ(names().size(), 3u);
    EXPECT_FALSE(profiles::Delete("nobody"));
    EXPECT_FALSE(profiles::Delete(profiles::Field(current.name)));   // the default stays
    EXPECT_EQ(names().size(), 3u);
    EXPECT_FALSE(QFile::exists(profiles::TempPath()));
}

TEST_F(Profiles, AnInterruptedDeleteKeepsTheWholeConfig) {
    writeConfig({makeProfile("a"), makeProfile("b"), makeProfile("c"), makeProfile("d")});
    const QByteArray before = config();
    // The temporary file cannot be written: the delete fails before touching config.ran.
    ASSERT_TRUE(QDir().mkpath(profiles::TempPath() + QStringLiteral(".tmp")));
    EXPECT_FALSE(profiles::Delete("d"));
    EXPECT_EQ(config(), before);
    EXPECT_FALSE(QFile::exists(profiles::TempPath()));
    QDir(profiles::TempPath() + QStringLiteral(".tmp")).removeRecursively();
}

TEST_F(Profiles, ReplaceRewritesTheDefaultOnlyForTheCurrentProfile) {
    const ProfileRecord current = profiles::CurrentProfile();
    const std::string currentName = profiles::Field(current.name);
    writeConfig({current, makeProfile("other"), makeProfile("other")});
    // Both identical "other" records are rewritten. The default file changes only when the
    // replaced record is the current profile, and then CurrentProfile takes the new name and apn.
    ASSERT_TRUE(profiles::Replace(makeProfile("other"), makeProfile("renamed", "apn.a")));
    EXPECT_EQ(names(), (std::vector<std::string>{currentName, "renamed", "renamed"}));
    ProfileRecord def{};
    ASSERT_TRUE(profiles::ReadDefaultFile(&def));
    EXPECT_EQ(profiles::Field(def.name), currentName);

    ASSERT_TRUE(profiles::Replace(current, makeProfile("mine", "apn.b")));
    ASSERT_TRUE(profiles::ReadDefaultFile(&def));
    EXPECT_EQ(profiles::Field(def.apn), "apn.b");
    EXPECT_EQ(profiles::Field(profiles::CurrentProfile().name), "mine");
}

TEST_F(Profiles, SetDefaultOfAMissingNameSucceedsAndChangesNothing) {
    const QByteArray before = files::ReadAll(profiles::DefaultPath()).value();
    // An unknown name returns true with the default file unchanged. "Internet APN" becomes
    // current, and its modem parameters come back with apn "internet", pdpType "IP" and an empty
    // pdpAddress.
    EXPECT_TRUE(profiles::SetDefault("no such profile"));
    EXPECT_EQ(files::ReadAll(profiles::DefaultPath()).value(), before);
    ASSERT_TRUE(profiles::SetDefault("Internet APN"));
    EXPECT_EQ(profiles::Field(profiles::CurrentProfile().name), "Internet APN");
    profiles::ModemParameters m;
    ASSERT_TRUE(profiles::DefaultModemParameters(&m));
    EXPECT_EQ(m.apn, "internet");
    EXPECT_EQ(m.pdpType, "IP");
    EXPECT_EQ(m.pdpAddress, "");
}

TEST_F(Profiles, StoreCurrentNeedsTheDefaultFileThenReplacesOrAppends) {
    // StoreCurrent replaces the record with the current name, so the count stays 3 and the user
    // name reads back as "alice". A new name is appended at the end. Without the default file it
    // fails, leaves config unchanged and does not recreate the default file.
    ProfileRecord& cur = profiles::CurrentProfile();
    profiles::SetField(cur.saveFlag, "1");
    ASSERT_TRUE(profiles::Scramble("alice", cur.userName));
    ASSERT_TRUE(profiles::StoreCurrent());
    ProfileRecord r;
    ASSERT_TRUE(profiles::Find(profiles::Field(cur.name), &r));
    EXPECT_EQ(profiles::Unscramble(r.userName), "alice");
    EXPECT_EQ(names().size(), 3u);

    cur = makeProfile("brand new");
    ASSERT_TRUE(profiles::StoreCurrent());
    EXPECT_EQ(names().back(), "brand new");

    QFile::remove(profiles::DefaultPath());
    const QByteArray before = config();
    EXPECT_FALSE(profiles::StoreCurrent());
    EXPECT_EQ(config(), before);
    EXPECT_FALSE(QFile::exists(profiles::DefaultPath()));
}

TEST_F(Profiles, MissingOrShortDefaultLeavesAnEmptyCurrentProfile) {
    // 100 bytes is shorter than one 457-byte record, so LoadDefault fails and the current profile
    // stays empty.
    ASSERT_TRUE(files::WriteAtomic(profiles::DefaultPath(), QByteArray(100, 'x'), true));
    EXPECT_FALSE(profiles::LoadDefault());
    EXPECT_EQ(profiles::Field(profiles::CurrentProfile().name), "");
    profiles::ModemParameters m;
    EXPECT_FALSE(profiles::DefaultModemParameters(&m));
}

}  // namespace
