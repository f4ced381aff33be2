// What keeps a run lean: the sound engine made only once the intro stands,
// and pictures decoded once and shared by every page that shows them.
#include "DeferredEngine.h"
#include "Fixture.h"
#include "SharedPictures.h"

#include <QPointer>

using namespace liedolo;
using namespace liedolo::testing;

namespace {

// A deferred engine over a recording one, which it makes when it starts.
struct Deferred {
    RecordingEngine *made = nullptr;
    DeferredEngine engine{[this] {
        auto recording = std::make_unique<RecordingEngine>();
        made = recording.get();
        return recording;
    }};
};

const QImage &pictureOf(Screen *screen, const char *box)
{
    return screen->findChild<PictureBox *>(QString::fromLatin1(box))->image();
}

} // namespace

TEST(DeferredEngine, PlayersMadeBeforeTheStartBecomeRealInTheirOrderWithWhatTheyWereTold)
{
    Deferred deferred;
    auto background = deferred.engine.createPlayer();
    auto songs = deferred.engine.createPlayer();
    songs->setFileName(QStringLiteral("lied.mid"));
    songs->stop();
    EXPECT_EQ(songs->playState(), Stopped);
    EXPECT_EQ(songs->heardSeconds(), std::nullopt);
    deferred.engine.fadeOut(std::chrono::milliseconds(10));
    ASSERT_EQ(deferred.made, nullptr) << "nothing that does not sound starts the engine";

    deferred.engine.start();
    ASSERT_NE(deferred.made, nullptr);
    ASSERT_EQ(deferred.made->players.size(), 2u);
    EXPECT_EQ(deferred.made->background().calls, QStringList());
    EXPECT_EQ(deferred.made->songs().calls, QStringList({"file lied.mid"}));
    songs->play();
    EXPECT_EQ(songs->playState(), Playing);
    EXPECT_EQ(deferred.made->songs().calls, QStringList({"file lied.mid", "play"}));
    auto later = deferred.engine.createPlayer();
    EXPECT_EQ(deferred.made->players.size(), 3u) << "once started, players are the engine's own";
}

TEST(DeferredEngine, APlayBeforeTheStartStartsTheEngineAtOnce)
{
    Deferred deferred;
    auto background = deferred.engine.createPlayer();
    background->setFileName(QStringLiteral("achtergrond.mid"));
    background->play();
    ASSERT_NE(deferred.made, nullptr);
    EXPECT_EQ(deferred.made->players.at(0)->calls, QStringList({"file achtergrond.mid", "play"}));
    deferred.engine.start(); // a second start changes nothing
    EXPECT_EQ(deferred.made->players.size(), 1u);
}

TEST(DeferredEngine, APlayerThatOutlivesAnEngineNeverStartedStaysSilent)
{
    std::unique_ptr<Player> player;
    {
        Deferred deferred;
        player = deferred.engine.createPlayer();
    }
    player->play();
    EXPECT_EQ(player->playState(), Stopped);
}

TEST(StartUp, WhatTheIntroDoesNotShowWaitsForItsFirstFrame)
{
    AssetTree tree;
    ProgramRun run;
    int ran = 0;
    run.program.begin([&ran] { ++ran; });
    ASSERT_EQ(run.currentId(), ScreenId::frmIntro);
    EXPECT_EQ(ran, 0) << "the intro has not been painted yet";
    run.current()->grab();
    ASSERT_TRUE(waitFor([&] { return ran > 0; }));
    run.current()->grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1) << "once, after the first frame";
    EXPECT_EQ(run.startScreen(), nullptr) << "no screen is built ahead";
}

TEST_F(StartedRun, CopiesOfAPageShareThePicturesTheyShow)
{
    run.openListPage(ScreenId::frm1Graad);
    QPointer<Screen> first = run.current();
    run.clickRow(1);
    QPointer<Screen> player = run.current();
    ASSERT_EQ(run.currentId(), ScreenId::frm1Luister);
    const QImage firstPicture = pictureOf(player, "imgPrent");
    run.press("cmdEinde");
    Screen *second = run.current();
    ASSERT_EQ(second->id(), ScreenId::frm1Graad);
    ASSERT_NE(second, first.data()) << "going back builds a new copy of the list page";
    run.clickRow(1);
    EXPECT_EQ(pictureOf(second, "imgLiedolo").constBits(), pictureOf(first, "imgLiedolo").constBits());
    EXPECT_EQ(pictureOf(run.current(), "imgPrent").constBits(), firstPicture.constBits());
}

TEST(SharedPictures, AnUnreadablePictureIsNotKeptAndIsReportedEachTime)
{
    int decoded = 0;
    const auto unreadable = [&decoded](const QString &) {
        ++decoded;
        return QImage();
    };
    const auto painted = [&decoded](const QString &) {
        ++decoded;
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        return picture;
    };
    SharedPictures::clear();
    EXPECT_TRUE(SharedPictures::get(QStringLiteral("weg.gif"), unreadable).isNull());
    EXPECT_TRUE(SharedPictures::get(QStringLiteral("weg.gif"), unreadable).isNull());
    EXPECT_EQ(decoded, 2);
    const QImage once = SharedPictures::get(QStringLiteral("rood.gif"), painted);
    EXPECT_EQ(SharedPictures::get(QStringLiteral("rood.gif"), painted).constBits(), once.constBits());
    EXPECT_EQ(decoded, 3);
}
