#pragma once
// Sound players without an audio device: an AudioSoundOutput over `opener()` plays scripted
// clips that record what happens to them ("open sent", "rewind sent", "resume sent",
// "dispose sent") and fail or wait when told.
//
//     test::ScriptedPlayers players;
//     AudioSoundOutput output(players.opener());
//     players.holdOpenings();          // openings wait until releaseOpenings()
//     players.failOpens() = 1;         // the next opening fails
//     players.failResumes() = 2;       // the next two starts fail

#include "core/async/completer.h"
#include "features/notifications/data/audio_sound_output.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace quillora::test {

class ScriptedPlayers {
    struct State {
        QStringList log;
        int failOpens = 0;
        int failRewinds = 0;
        int failResumes = 0;
        bool holding = false;
        std::vector<Completer<>> held;
    };

    class Clip final : public SoundClip {
    public:
        Clip(std::shared_ptr<State> state, MessageSound sound)
            : m_state(std::move(state)), m_name(toName(sound))
        {
        }
        QCoro::Task<> rewind() override
        {
            m_state->log << QStringLiteral("rewind ") + m_name;
            if (m_state->failRewinds > 0) {
                --m_state->failRewinds;
                throw SoundOutputException(QStringLiteral("seek failed"));
            }
            co_return;
        }
        QCoro::Task<> resume() override
        {
            m_state->log << QStringLiteral("resume ") + m_name;
            if (m_state->failResumes > 0) {
                --m_state->failResumes;
                throw SoundOutputException(QStringLiteral("no audio device"));
            }
            co_return;
        }
        void dispose() override { m_state->log << QStringLiteral("dispose ") + m_name; }

    private:
        std::shared_ptr<State> m_state;
        QString m_name;
    };

    static QCoro::Task<std::shared_ptr<SoundClip>> open(std::shared_ptr<State> state,
                                                        MessageSound sound)
    {
        state->log << QStringLiteral("open ") + toName(sound);
        if (state->holding) {
            Completer<> gate;
            state->held.push_back(gate);
            co_await gate.future();
        }
        if (state->failOpens > 0) {
            --state->failOpens;
            throw SoundOutputException(QStringLiteral("the clip could not be loaded"));
        }
        co_return std::make_shared<Clip>(state, sound);
    }

public:
    AudioSoundOutput::OpenPlayer opener()
    {
        return [state = m_state](MessageSound sound) { return open(state, sound); };
    }

    void holdOpenings() { m_state->holding = true; }
    // Lets every held opening go on, and new ones open at once again.
    void releaseOpenings()
    {
        m_state->holding = false;
        auto held = std::move(m_state->held);
        m_state->held.clear();
        for (Completer<> &gate : held)
            gate.complete();
    }
    int heldOpenings() const { return int(m_state->held.size()); }

    QStringList &log() { return m_state->log; }
    int &failOpens() { return m_state->failOpens; }
    int &failRewinds() { return m_state->failRewinds; }
    int &failResumes() { return m_state->failResumes; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace quillora::test
