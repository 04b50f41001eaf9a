// The main window when the library could not use the computer store as it
// was: the card still reaches ready, and the user is told once what became
// of the store.
#include <QDir>
#include <QFile>

#include "platform/files.h"
#include "tests/ui/test_mainform_fixture.h"

namespace {

int BoxesShowing(const std::vector<messagebox::Shown>& boxes, const QString& text) {
    int n = 0;
    for (const auto& b : boxes) n += b.text == text ? 1 : 0;
    return n;
}

TEST_F(MainformTest, AStoreLeftUnusableAtStartIsToldOnceAndTheCardStillGetsReady) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        QString told;
    };
    const Case cases[] = {
        {"damaged", [&] { ASSERT_TRUE(files::WriteAtomic(FilePath("db.dat"), QByteArray("not a store"))); },
         Text(1180).arg(QStringLiteral("db.dat.damaged"))},
        {"impossible to open", [&] { ASSERT_TRUE(QDir(FilePath(QString())).mkpath(QStringLiteral("db.dat/x"))); },
         Text(1181)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        boxes_.clear();
        Start();
        EXPECT_EQ(TakeStates(), (States{2, 3, 6, 11, 12}));
        EXPECT_EQ(BoxesShowing(boxes_, c.told), 1);
        EXPECT_EQ(boxes_.size(), 1u);
        form_.reset();
        QDir(FilePath("db.dat")).removeRecursively();
        QFile::remove(FilePath("db.dat"));
    }
    // A store that comes up as it was is not mentioned.
    boxes_.clear();
    Start();
    EXPECT_EQ(TakeStates(), (States{2, 3, 6, 11, 12}));
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
