// The Qt Multimedia sound backend, built as a module of its own that the
// program loads at the first sound it plays (app/sound.cpp).
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <memory>

#include "app/sound.h"

namespace {

using sound::Backend;
using sound::End;

// QMediaPlayer opens asynchronously; the program has checked that the file
// can be read. The player and its output are made at the first file opened.
class QtBackend : public Backend {
public:
    bool Open(const QString& localPath) override {
        QMediaPlayer& p = player();
        active_ = false;
        p.setSource(QUrl::fromLocalFile(QFileInfo(localPath).absoluteFilePath()));
        return p.error() == QMediaPlayer::NoError;
    }
    bool Play() override {
        if (!player_) return false;
        active_ = true;
        player_->play();
        return player_->error() == QMediaPlayer::NoError;
    }
    bool Rewind() override {
        if (!player_) return false;
        player_->setPosition(0);
        return player_->error() == QMediaPlayer::NoError;
    }
    bool Stop() override {
        // A stop is not an end of playback: nothing is reported for it.
        active_ = false;
        if (!player_) return true;
        player_->stop();
        player_->setSource(QUrl());
        return true;
    }
    void Beep() override {}  // the program beeps itself

private:
    QMediaPlayer& player() {
        if (player_) return *player_;
        // Qt may pick the ffmpeg media backend; the program plays through GStreamer.
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
        output_ = std::make_unique<QAudioOutput>();
        player_ = std::make_unique<QMediaPlayer>();
        player_->setAudioOutput(output_.get());
        QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia) report(End::Completed);
            else if (s == QMediaPlayer::InvalidMedia) report(End::Failed);
        });
        QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, [this](QMediaPlayer::Error e, const QString&) {
            if (e != QMediaPlayer::NoError) report(End::Failed);
        });
        return *player_;
    }
    void report(End how) {
        if (!active_) return;
        active_ = false;
        if (OnEnd) OnEnd(how);
    }
    // The output outlives the player that plays into it.
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    bool active_ = false;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) Backend* linkora_make_sound_backend() { return new QtBackend; }
