#include "app/sound.h"

#include <QApplication>
#include <QFileInfo>
#include <memory>

#include "platform/library.h"
#include "platform/paths.h"

namespace sound {
namespace {

// Qt Multimedia and the libraries under it (the media framework, the sound
// server's client, codecs) live in a module of their own, loaded at the
// first file opened: a run that plays no sound never loads them.
class LazyBackend : public Backend {
public:
    bool Open(const QString& localPath) override {
        if (!CanOpen(localPath) || !load()) return false;
        return real_->Open(localPath);
    }
    bool Play() override { return real_ && real_->Play(); }
    bool Rewind() override { return real_ && real_->Rewind(); }
    bool Stop() override { return !real_ || real_->Stop(); }
    void Beep() override { QApplication::beep(); }

private:
    bool load() {
        if (real_) return true;
        if (!module_.IsOpen() && !module_.Open(paths::BesideProgram(QStringLiteral("linkora-sound.so"))))
            return false;
        auto make = reinterpret_cast<Backend* (*)()>(module_.Symbol("linkora_make_sound_backend"));
        if (!make) return false;
        real_.reset(make());
        if (!real_) return false;
        real_->OnEnd = [this](End how) {
            if (OnEnd) OnEnd(how);
        };
        return true;
    }
    // The module outlives the backend it made.
    DynamicLibrary module_;
    std::unique_ptr<Backend> real_;
};

std::function<std::unique_ptr<Backend>()>& factory() {
    static std::function<std::unique_ptr<Backend>()> f;
    return f;
}

}  // namespace

bool CanOpen(const QString& localPath) {
    const QFileInfo fi(localPath);
    return fi.isFile() && fi.isReadable() && fi.size() > 0;
}

std::unique_ptr<Backend> MakeQtBackend() { return std::make_unique<LazyBackend>(); }

void SetBackendFactory(std::function<std::unique_ptr<Backend>()> f) { factory() = std::move(f); }

std::unique_ptr<Backend> MakeBackend() {
    if (factory()) return factory()();
    return MakeQtBackend();
}

bool RecordingBackend::Open(const QString& localPath) {
    calls << QStringLiteral("open ") + localPath;
    for (const QString& bad : failOpen)
        if (localPath.endsWith(bad)) return false;
    openFile = localPath;
    return true;
}

bool RecordingBackend::Play() {
    calls << QStringLiteral("play");
    if (failPlay) return false;
    playing = true;
    return true;
}

bool RecordingBackend::Rewind() {
    calls << QStringLiteral("rewind");
    return true;
}

bool RecordingBackend::Stop() {
    calls << QStringLiteral("stop");
    playing = false;
    openFile.clear();
    return !failStop;
}

void RecordingBackend::Beep() {
    calls << QStringLiteral("beep");
    ++beeps;
}

void RecordingBackend::Finish(End how) {
    if (!playing) return;
    playing = false;
    if (OnEnd) OnEnd(how);
}

}  // namespace sound

TMediaPlayer::TMediaPlayer(QObject* parent, std::unique_ptr<sound::Backend> backend)
    : QObject(parent), backend_(std::move(backend)) {
    setObjectName(QStringLiteral("MediaPlayer_Main"));
    backend_->OnEnd = [this](sound::End how) { ended(how); };
}

TMediaPlayer::~TMediaPlayer() {
    backend_->OnEnd = nullptr;
}

int TMediaPlayer::stop() {
    FileName.clear();
    Tag = 0;
    return backend_->Stop() ? 0 : 1;
}

int TMediaPlayer::PlaySound(const QString& path, int priority) {
    if (priority == 0) {
        if (Tag == 0) return 100;
        return stop();
    }
    if (priority < 0 || priority > 3) return 100;
    if (Tag > priority) return 100;
    if (Tag != 0) stop();

    QString file = path;
    if (file.startsWith(QLatin1Char('.')))
        file = paths::ProgramFolder() + QLatin1Char('/') + file.mid(2);
    FileName = path;
    Tag = priority;
    if (!backend_->Open(paths::NativePath(file)) || !backend_->Play()) {
        // Nothing plays: forget the file so the next sound is not refused
        // for a priority that no longer sounds.
        backend_->Stop();
        FileName.clear();
        Tag = 0;
        backend_->Beep();
        return 2;
    }
    return 100;
}

void TMediaPlayer::ended(sound::End how) {
    if (how == sound::End::Completed) {
        if (Tag == 3) {
            // The ring repeats until it is stopped.
            if (!backend_->Rewind() || !backend_->Play()) {
                FileName.clear();
                Tag = 0;
            }
            return;
        }
        Tag = 0;
    } else if (how == sound::End::Failed) {
        // The device gave up while playing: nothing sounds any more, so no
        // priority may be held that would refuse the next sound.
        const QString failed = FileName;
        const int priority = Tag;
        FileName.clear();
        Tag = 0;
        backend_->Beep();
        if (OnFailed) OnFailed(failed, priority);
    }
}
