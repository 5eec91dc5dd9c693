/*
 * Plays one parsed session against the daily activity module inside a simulated host and writes
 * everything that happens to a transcript, returning the number of failures. Player owns the host,
 * the transcript and the simulated server. Its Play runs the leading clock-setting steps, then
 * loads the module and the plugins, binds the service's signals, starts the tree and plays the
 * remaining steps in order. Each step goes through Run, then the server ticks and answers. After
 * the start, CheckSent and, with a faulty server, CheckAgainstServer compare the module with what
 * the step asked for and with the server's record. Frames the module sends reach the player
 * through a send observer, and expectation steps read and clear what was collected since the last
 * expectation.
 */
#include "player/SessionRunner.h"

#include <iostream>

#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "host/Host.h"
#include "player/SimulatedServer.h"
#include "player/Transcript.h"
#include "zor/Files.h"
#include "zor/Log.h"

namespace host {

namespace {

// The log as transcript lines; a call stack is summed up in one line.
class TranscriptSink : public zor::LogSink {
public:
    // The sink keeps a reference, so the transcript must outlive it; Play installs it only for the
    // length of one session.
    explicit TranscriptSink(Transcript& transcript) : transcript_(transcript) {}
    void Write(const zor::LogRecord& r) override {
        switch (r.kind) {
            case zor::LogKind::Level:
                transcript_.Line(Transcript::Kind::Log, "[L" + std::to_string(r.level) + "] " + r.text);
                break;
            case zor::LogKind::Plain: transcript_.Line(Transcript::Kind::Log, r.text); break;
            case zor::LogKind::Debug: transcript_.Line(Transcript::Kind::Log, "[debug] " + r.text); break;
            case zor::LogKind::CallStack: {
                size_t frames = 0;
                // The frame count is the number of newlines, so "a\nb\n" and "a\nb\nc" both give 2
                // frames.
                for (char c : r.text) frames += c == '\n';
                transcript_.Line(Transcript::Kind::Log, "[call stack, " + std::to_string(frames) + " frames]");
                break;
            }
        }
    }

private:
    Transcript& transcript_;
};

// Items are joined with ", ", so a list {5, 7} shows as "RewardItemList [5, 7]" and an empty one
// as "RewardItemList []".
std::string Describe(const _ActivityReward& e) {
    std::string items;
    for (size_t i = 0; i < e.RewardItemList.size(); ++i) items += (i ? ", " : "") + std::to_string(e.RewardItemList[i]);
    return "ActivityValue " + std::to_string(e.ActivityValue) + ", RewardMoney " + std::to_string(e.RewardMoney) +
           ", RewardBindMoney " + std::to_string(e.RewardBindMoney) + ", RewardItemList [" + items + "], RewardItemNum " +
           std::to_string(e.RewardItemNum);
}

// Items are joined with "; " and each one shows only the fields its type uses.
std::string Describe(const _SignInReward& e) {
    std::string items;
    for (size_t i = 0; i < e.ItemRewardList.size(); ++i) {
        const _SignInItemReward& item = e.ItemRewardList[i];
        items += (i ? "; " : "") + std::string("RewardType ") + std::to_string(item.RewardType);
        // Type 3 shows the item template and count, for example "RewardType 3 RewardItemTemplateID
        // 900 RewardItemNum 2"; any other type shows "RewardType 1 RewardValue 50".
        if (item.RewardType == 3) {
            items += " RewardItemTemplateID " + std::to_string(item.RewardItemTemplateID) + " RewardItemNum " +
                     std::to_string(item.RewardItemNum);
        } else {
            items += " RewardValue " + std::to_string(item.RewardValue);
        }
    }
    return "SignInNum " + std::to_string(e.SignInNum) + ", ItemRewardList [" + items + "]";
}

// A sent message in the form of "expect sent": "4 4=2 5=0".
std::string SentText(const std::string& frame) {
    // The ids given here are placeholders; ReadFrame replaces the module and message ids with the
    // frame's own.
    NetMsg msg(0, 0);
    zor::LogCapture quiet;  // a frame the module built always reads; this keeps a broken one silent
    if (!msg.ReadFrame(frame.data(), frame.size())) return "(a broken frame)";
    std::string text = std::to_string(msg.GetMsgID());
    // Module 69 is left implicit to match the form "expect sent" uses, so a frame of module 70,
    // message 2 reads "module 70 2".
    if (msg.GetModuleID() != 69) text = "module " + std::to_string(msg.GetModuleID()) + " " + text;
    for (int i = 0; i < msg.GetChunkCount(); ++i) {
        const NetMsgChunk* c = msg.GetChunk(i);
        text += " " + std::to_string(c->ChunkID) + "=";
        // Only a 4-byte chunk is read as a number, copied into an int in host byte order; any
        // other size shows its length, as in "9=(8 bytes)".
        if (c->GetDataSize() == 4) {
            int v;
            std::memcpy(&v, c->GetData(), 4);
            text += std::to_string(v);
        } else {
            text += "(" + std::to_string(c->GetDataSize()) + " bytes)";
        }
    }
    return text;
}

// Builds the same form SentText gives, so ExpectSent can compare the two as plain strings; a value
// outside the int range can never match a 4-byte chunk.
std::string ExpectedText(const SentExpectation& e) {
    std::string text = std::to_string(e.msgId);
    for (const auto& c : e.chunks) text += " " + std::to_string(c.first) + "=" + std::to_string(c.second);
    return text;
}

// One signal as heard; hasValue tells a value-less signal from one whose value is 0.
struct SignalEvent {
    std::string name;
    bool hasValue = false;
    long long value = 0;
};

// A further plugin listening to the service: on each signal it asks what a panel would ask.
struct Listener {
    // Set by SetListeners before the listener is bound, and read by both handlers.
    qrn::IDailyActivity* service = nullptr;
    int heard = 0;
    // Each data change asks about tiers 1 to 4 and the sign-in count, so the service sees those
    // calls re-enter it from inside its own signal.
    void Changed() {
        ++heard;
        for (int tier = 1; tier <= 4; ++tier) service->CanTakeActivityReward(tier);
        service->GetSignInCount();
    }
    // Asks only about the tier the notice named.
    void Notice(int tier) {
        ++heard;
        service->CanTakeActivityReward(tier);
    }
};

// Holiday awards the checks of a faulty server ask about: the first few, and those whose bit
// lies at the end of role value 47 and past it.
const int kCheckedHolidayAwards[] = {0, 1, 2, 3, 61, 62, 63};

// Plays one session; holds every piece of state that carries from one step to the next.
class Player {
public:
    // The members are built in declaration order, so host_ exists before transcript_, and server_
    // is built after both of the things it takes; reordering the fields would hand server_ unbuilt
    // objects. The clock lambda is called only when a line is written. options_ is a reference, so
    // the options must outlive the player.
    Player(const RunOptions& options, std::ostream& out)
        : options_(options), transcript_(out, options.quiet, [this] { return platform::LocalTimeText(host_.clock.Now()); }), server_(host_, transcript_) {}

    int Play(const Session& session, std::shared_ptr<zor::LogSink> logFile);

    // Signal handlers (bound with zor::bind_n).
    void OnDataChanged() { Heard("OnDataChanged", false, 0); }
    // The int and 64-bit values are widened to long long, so signal expectations can compare them
    // with a step's number.
    void OnActivityRewardNotice(int v) { Heard("OnActivityRewardNotice", true, v); }
    void OnValue64Notice(__int64 v) { Heard("OnValue64Notice", true, v); }

private:
    // Each signal is kept for the next signal expectation and written to the transcript at once,
    // in the order it was heard.
    void Heard(const char* name, bool hasValue, long long value) {
        signals_.push_back(SignalEvent{name, hasValue, value});
        transcript_.Line(Transcript::Kind::Signal, hasValue ? std::string(name) + "(" + std::to_string(value) + ")" : name);
    }
    // Runs one step; the session's line is written first, except for expectations and
    // sayings, whose own line tells.
    // Steps that move the clock are written after they ran, in the new time.
    void Play(const Step& step) {
        // This works only because every expectation kind is declared after ExpectAnswer in
        // StepKind.
        const bool expectation = step.kind >= StepKind::ExpectAnswer;
        const bool echo = !expectation && step.kind != StepKind::Say;
        // Setting steps (clock, zone, advance, say) are written only after they ran and only if
        // they succeeded, so the line carries the new time; a failed setting step leaves only its
        // failure line.
        const bool clock = IsSettingStep(step.kind);
        const std::string line = "#" + std::to_string(step.line) + " " + step.source;
        if (echo && !clock) transcript_.Line(Transcript::Kind::Step, line);
        // Frames at or past this index were sent during this step.
        const size_t sentBefore = sentThisSession_.size();
        // Cleared so that a step without a successful request expects no frame at all.
        requested_.clear();
        const bool ran = Run(step);
        if (echo && clock && ran) transcript_.Line(Transcript::Kind::Step, line);
        // The server ticks and answers after every step, setting steps before the load included.
        server_.Tick();
        server_.Answer();
        // Before the tree has started, no comparison is made.
        if (!service_ || !started_) return;
        CheckSent(step, sentBefore);
        if (server_.Faulty()) CheckAgainstServer(step);
    }
    // After every step: the module sent exactly the request a call of the step made.
    void CheckSent(const Step& step, size_t sentBefore);
    // After every step with a faulty server: what the module shows as taken, what the server's
    // record holds after a day's or a month's start, and, once the client has heard the
    // server's last word, the module's counts and answers.
    void CheckAgainstServer(const Step& step);
    // Reports what is left in the server's record after the local day changes between two checks,
    // then records the new day, month and month-scoped values.
    void CheckReset(const Step& step);
    void SetListeners(size_t count);
    bool Run(const Step& step);
    bool Call(const Step& step);
    bool Expect(const Step& step);
    // Every expectation goes through here, so expectations_ counts them whether they held or not.
    bool Check(const Step& step, bool held, const std::string& expected, const std::string& got);
    // Returns false so that a step handler can end with return Fail(...).
    bool Fail(const Step& step, const std::string& message) {
        transcript_.Line(Transcript::Kind::Fail, "line " + std::to_string(step.line) + ": " + message);
        return false;
    }
    // The Value, Activity and ExpectValue steps refuse to run when this gives null.
    PlayerInfo* MainPlayer() {
        Role* role = host_.roles.MainRole();
        return role ? role->Info() : nullptr;
    }
    // Turns "YYYY-MM-DD HH:MM:SS" local text into a timestamp; a failure is recorded on the step.
    bool Timestamp(const Step& step, const std::string& text, long long& out);

    // This list is never cleared; CheckSent reads only the part past the index it saved before the
    // step ran.
    std::vector<std::string> sentThisSession_;  // every frame the module sent
    std::string requested_;  // the request a call of this step made, as "expect sent" writes it ("" none)
    // The local day and month the last check against the server saw (-1: none yet), and the
    // server's values by month then.
    int checkedDay_ = -1, checkedMonth_ = -1;
    // Keyed by role value key; only the sign-in flags and the five sign-in reward keys are stored.
    std::map<int, long long> monthValues_;
    // Held through unique_ptr so that each listener keeps its address while the vector grows,
    // since the bindings hold raw pointers.
    std::vector<std::unique_ptr<Listener>> listeners_;
    bool started_ = false;
    const RunOptions& options_;
    Host host_;
    Transcript transcript_;
    SimulatedServer server_;
    qrn::IDailyActivity* service_ = nullptr;
    // ExpectSent clears this whether or not it holds.
    std::vector<std::string> sent_;       // since the last "expect sent"
    // ExpectSignal and ExpectNoSignal both clear this.
    std::vector<SignalEvent> signals_;    // since the last expectation on signals
    std::string answer_;                  // of the last call
    std::string why_;                     // of the last refused check
    // The answer and why expectations fail until the first call.
    bool called_ = false;
    int expectations_ = 0;
};

// Returns the number of failures; every early return after the load releases what was loaded so
// far, in reverse order.
int Player::Play(const Session& session, std::shared_ptr<zor::LogSink> logFile) {
    // The module's log lines go to the file, or into the transcript, while the session plays.
    struct SinkScope {
        std::shared_ptr<zor::LogSink> previous;
        explicit SinkScope(std::shared_ptr<zor::LogSink> sink) : previous(zor::Log::GetInstance().SetSink(std::move(sink))) {}
        ~SinkScope() { zor::Log::GetInstance().SetSink(previous); }
    } scope(logFile ? logFile : std::make_shared<TranscriptSink>(transcript_));
    // The server's reset faults are set before anything runs.
    server_.Misreset(options_.faults.keptAtStart, options_.faults.emptiedDaily);
    // Every frame the module sends goes to both lists, to the transcript and to the server; with
    // sendsLost set, a frame reaches none of them.
    host_.client().SetSendObserver([this](const std::string& frame) {
        if (options_.faults.sendsLost) return;
        sent_.push_back(frame);
        sentThisSession_.push_back(frame);
        transcript_.Line(Transcript::Kind::Send, DescribeFrame(frame, false));
        server_.Receive(frame);
    });
    // The clock and zone a session starts with are set before the module is loaded, so
    // that every line is in game time.
    size_t next = 0;
    while (next < session.steps.size() && IsSettingStep(session.steps[next].kind)) Play(session.steps[next++]);
    transcript_.Line(Transcript::Kind::Note, "session " + session.name + ": " + std::to_string(session.steps.size()) +
                                                 " steps; loading " + DailyActivityModuleFile());

    // Only the setting steps at the very start have run by now; a setting step that comes later
    // runs after the start, in its turn.
    if (!host_.LoadModule()) {
        transcript_.Line(Transcript::Kind::Fail, "the module did not load: " + host_.Error());
        return transcript_.Failures();
    }
    service_ = host_.Service();
    if (!service_) {
        transcript_.Line(Transcript::Kind::Fail, "the module registered no service under the parent");
        return transcript_.Failures();
    }
    // Done before the plugins join the tree.
    service_->SetContainerName("DailyActivity");
    // Further modules join the tree after the service, before it starts.
    std::vector<std::string> plugins = options_.plugins;
    // Plugin steps are gathered from the whole session, wherever they stand, and loaded after the
    // plugins named in the options; the step itself does nothing when it is played.
    for (const Step& step : session.steps) {
        if (step.kind == StepKind::Plugin) plugins.push_back(step.text);
    }
    for (const std::string& file : plugins) {
        if (!host_.LoadPlugin(file)) {
            transcript_.Line(Transcript::Kind::Fail, "the plugin " + file + " did not load: " + host_.Error());
            // One plugin that fails to load stops the session, after the plugins already loaded
            // and the module are released.
            host_.ReleasePlugins();
            host_.ReleaseModule();
            return transcript_.Failures();
        }
        transcript_.Line(Transcript::Kind::Note, "plugin " + file + " loaded");
    }
    using zor::bind_n::bind;
    // The signals are bound before Start, so signals raised while the tree starts are already
    // recorded.
    service_->OnDataChanged += bind(&Player::OnDataChanged, this);
    service_->OnActivityRewardNotice += bind(&Player::OnActivityRewardNotice, this);
    service_->OnValue64Notice += bind(&Player::OnValue64Notice, this);
    // The server reads its configuration before the tree starts.
    server_.LoadConfig();
    if (!host_.Start()) {
        transcript_.Line(Transcript::Kind::Fail, "the tree did not start (see the log lines above)");
        // A failed start still shuts the tree down before the plugins and the module are released.
        host_.Shutdown();
        host_.ReleasePlugins();
        host_.ReleaseModule();
        return transcript_.Failures();
    }
    transcript_.Line(Transcript::Kind::Note, "started; configuration directory " + zor::GetConfigDirectory());
    started_ = true;

    while (next < session.steps.size()) Play(session.steps[next++]);

    // The listeners are unbound while the service still exists.
    SetListeners(0);
    host_.Shutdown();
    host_.ReleasePlugins();
    host_.ReleaseModule();
    // The failure count is read before the closing note, so that note reports the final count.
    const int failures = transcript_.Failures();
    transcript_.Line(Transcript::Kind::Note, "done: " + std::to_string(session.steps.size()) + " steps, " +
                                                 std::to_string(expectations_) + " expectations, " +
                                                 std::to_string(failures) + " failed");
    return failures;
}

// sscanf must match all six fields, so text without the seconds is refused; LocalTimestamp then
// checks that the local time exists.
bool Player::Timestamp(const Step& step, const std::string& text, long long& out) {
    int y, mo, d, h, mi, s;
    __int64 t = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6 ||
        !LocalTimestamp(y, mo, d, h, mi, s, t)) {
        return Fail(step, "no such local time: " + text);
    }
    out = t;
    return true;
}

bool Player::Run(const Step& step) {
    const auto& n = step.numbers;
    switch (step.kind) {
        case StepKind::Clock: {
            // "system" stands for the empty zone name. The zone is set before the text is read, so
            // the time is taken in the new zone.
            if (!step.zone.empty()) SetTimeZone(step.zone == "system" ? "" : step.zone);
            long long t = 0;
            if (!Timestamp(step, step.text, t)) return false;
            host_.clock.Set(t);
            return true;
        }
        case StepKind::Zone: SetTimeZone(step.zone == "system" ? "" : step.zone); return true;
        case StepKind::Advance:
            // Advance refuses a move that would leave the years kFirstYear..kLastYear, and the
            // step then fails.
            if (!host_.clock.Advance(n[0])) {
                return Fail(step, "the clock would leave the years " + std::to_string(kFirstYear) + ".." +
                                      std::to_string(kLastYear));
            }
            return true;
        case StepKind::Role: {
            Role& role = host_.roles.SetMainRole(n[0]);
            // With the flag, component 17 of the new main role holds an OtherComponent in place of
            // player info.
            if (step.flag) role.SetComponent(qrn::IRole::kPlayerInfoComponent, new OtherComponent());
            transcript_.Line(Transcript::Kind::Value, "main role " + std::to_string(n[0]) +
                                                          (step.flag ? " (component 17 is no player info)" : ""));
            return true;
        }
        case StepKind::RoleNone:
            host_.roles.RemoveMainRole();
            transcript_.Line(Transcript::Kind::Value, "no main role");
            return true;
        case StepKind::Value: {
            PlayerInfo* player = MainPlayer();
            if (!player) return Fail(step, "no main role with player info to hold the value");
            // A timestamp text, when given, replaces the number as the value, so a role value can
            // be set from a local time.
            long long value = n[1];
            if (!step.text.empty() && !Timestamp(step, step.text, value)) return false;
            player->SetValue(static_cast<int>(n[0]), value);
            transcript_.Line(Transcript::Kind::Value,
                             RoleValueChange(host_.roles.MainRole()->GetEntityID(), static_cast<int>(n[0]), value));
            return true;
        }
        case StepKind::Activity: {
            PlayerInfo* player = MainPlayer();
            if (!player) return Fail(step, "no main role with player info to hold the activity value");
            player->SetActivityValue(static_cast<int>(n[0]));
            transcript_.Line(Transcript::Kind::Value, "role " + std::to_string(host_.roles.MainRole()->GetEntityID()) +
                                                          " activity value := " + std::to_string(n[0]));
            return true;
        }
        case StepKind::Holiday: host_.lua.SetHoliday(step.flag); return true;
        case StepKind::Have: host_.lua.SetHave(static_cast<int>(n[0]), step.flag); return true;
        case StepKind::ServerMessage: {
            std::string frame;
            // Message 0 builds a daily activity frame for the main role's entity id (0 without a
            // main role), with n[1] as type, n[2] as count and the flag as IsOver; 1 builds a
            // clear frame; 3 builds an int chunk 3 from n[1]; any other id builds a 64-bit chunk 6
            // from n[1].
            if (n[0] == 0) {
                Role* role = host_.roles.MainRole();
                frame = DailyActivityFrame(role ? static_cast<__int64>(role->GetEntityID()) : 0, static_cast<int>(n[1]),
                                           static_cast<int>(n[2]), step.flag);
            } else if (n[0] == 1) {
                frame = ClearFrame();
            } else if (n[0] == 3) {
                frame = IntFrame(qrn::MsgActivityReward, 3, static_cast<int>(n[1]));
            } else {
                frame = Int64Frame(qrn::MsgValue64, 6, n[1]);
            }
            transcript_.Line(Transcript::Kind::Receive, DescribeFrame(frame, true));
            host_.Deliver(frame);
            return true;
        }
        case StepKind::ServerRaw: {
            NetMsg msg(qrn::DailyActivityModuleID, static_cast<unsigned short>(n[0]));
            for (const RawChunk& c : step.chunks) {
                // If one chunk does not fit, the whole step fails and nothing is delivered.
                if (!msg.AddChunk(c.bytes.data(), static_cast<int>(c.bytes.size()), c.id)) {
                    return Fail(step, "the chunks do not fit one message");
                }
            }
            // Raw frames are logged and delivered exactly as built, without any check of their
            // content.
            const std::string frame = msg.ToBytes();
            transcript_.Line(Transcript::Kind::Receive, DescribeFrame(frame, true));
            host_.Deliver(frame);
            return true;
        }
        case StepKind::ServerMode: server_.SetAutomatic(step.flag); return true;
        case StepKind::ServerValue64: server_.SetValue64(n[0]); return true;
        case StepKind::Call: return Call(step);
        // The server is told the client's record was emptied, so its own view of the client
        // follows.
        case StepKind::FireReset:
            host_.roles.FireReset();
            server_.ClientRecordEmptied();
            return true;
        // "main" fires the main role, an empty word adds and fires a role with id n[0], and "none"
        // fires with a null role; the server hears of it only when the fired role is the main
        // role.
        case StepKind::FireRole: {
            qrn::IRole* role = nullptr;
            if (step.word == "main") {
                role = host_.roles.MainRole();
            } else if (step.word.empty()) {
                role = &host_.roles.AddRole(n[0]);
            }
            host_.roles.FireRole(role);
            if (role && role == host_.roles.MainRole()) server_.ClientRecordEmptied();
            return true;
        }
        case StepKind::Say: transcript_.Line(Transcript::Kind::Say, step.text); return true;
        case StepKind::Plugin: return true;  // loaded before the tree started
        case StepKind::ServerFaulty: server_.BeginFaulty(); return true;
        case StepKind::ServerReply:
            // "deliver", "repeat" and "lose" take the index of a held reply; an index the server
            // does not hold is noted in the transcript, and the step does not fail.
            if (step.word == "flush") {
                server_.Flush();
            } else if (step.word == "sync") {
                server_.Sync();
            } else if (!server_.Reply(step.word, static_cast<size_t>(n[0]))) {
                transcript_.Line(Transcript::Kind::Server, "holds no reply " + std::to_string(n[0]));
            }
            return true;
        case StepKind::Progress: server_.Progress(static_cast<int>(n[0]), static_cast<int>(n[1])); return true;
        case StepKind::Listeners: SetListeners(static_cast<size_t>(n[0])); return true;
        // Only expectation kinds reach here, so every other kind must have its own case above.
        default: return Expect(step);
    }
}

// A missing argument is passed as 0. The getters set answer_ and the shown text; the Can and
// Request pairs are told apart by the first letter of the operation.
bool Player::Call(const Step& step) {
    qrn::IDailyActivity& s = *service_;
    qrn::IDailyActivityExplain* explain = host_.Explain();
    const std::string& op = step.word;
    const int a = step.numbers.size() > 0 ? static_cast<int>(step.numbers[0]) : 0;
    const int b = step.numbers.size() > 1 ? static_cast<int>(step.numbers[1]) : 0;
    std::string shown;
    bool isCheck = false, result = false;
    std::string why;
    if (op == "GetRoleDailyActivityInfo") {
        IRoleDailyActivityInfo* record = s.GetRoleDailyActivityInfo();
        answer_ = record ? "record" : "null";
        shown = record ? "the record (entity type " + std::to_string(record->GetEntityType()) + ")" : "null";
    } else if (op == "GetActivityReward") {
        answer_ = shown = Describe(s.GetActivityReward(a));
    } else if (op == "GetSignInReward") {
        answer_ = shown = Describe(s.GetSignInReward(a));
    } else if (op == "GetSignInFlags") {
        const long long flags = s.GetSignInFlags();
        answer_ = std::to_string(flags);
        shown = DescribeValue(flags);
    } else if (op == "GetSignInCount") {
        answer_ = shown = std::to_string(s.GetSignInCount());
    } else {
        isCheck = true;
        if (op == "CanSignIn" || op == "RequestSignIn") {
            result = op == "CanSignIn" ? s.CanSignIn() : s.RequestSignIn();
            if (!result && explain) why = explain->ExplainSignIn();
        } else if (op == "CanTakeActivityReward" || op == "RequestActivityReward") {
            result = op[0] == 'C' ? s.CanTakeActivityReward(a) : s.RequestActivityReward(a);
            if (!result && explain) why = explain->ExplainActivityReward(a);
        } else if (op == "CanTakeSignInReward" || op == "RequestSignInReward") {
            result = op[0] == 'C' ? s.CanTakeSignInReward(a, b) : s.RequestSignInReward(a, b);
            if (!result && explain) why = explain->ExplainSignInReward(a, b);
        } else if (op == "CanTakeHolidayAward" || op == "RequestHolidayAward") {
            result = op[0] == 'C' ? s.CanTakeHolidayAward(a) : s.RequestHolidayAward(a);
            if (!result && explain) why = explain->ExplainHolidayAward(a);
        } else if (op == "RequestValue64") {
            result = s.RequestValue64();
        }
        // Only a request that reported success sets the frame the step must send. For example,
        // RequestSignInReward(2, 1) yields "4 4=2 5=1" and RequestSignIn yields "2".
        if (result && op.rfind("Request", 0) == 0) {
            static const std::map<std::string, std::string> kSent = {
                {"RequestSignIn", "2"}, {"RequestActivityReward", "3 3=A"}, {"RequestSignInReward", "4 4=A 5=B"},
                {"RequestHolidayAward", "5 5=A"}, {"RequestValue64", "6"}};
            std::string text = kSent.at(op);
            const size_t at = text.find('A');
            if (at != std::string::npos) text.replace(at, 1, std::to_string(a));
            const size_t bt = text.find('B');
            if (bt != std::string::npos) text.replace(bt, 1, std::to_string(b));
            requested_ = text;
        }
        // A refused request with no explanation still gets a reason, so "expect why" can check it.
        if (!result && why.empty() && op.rfind("Request", 0) == 0) why = "the request was not sent";
        answer_ = shown = result ? "true" : "false";
    }
    // Set on every call, so a getter call clears the reason left by an earlier refusal.
    why_ = why;
    called_ = true;
    std::string args;
    for (size_t i = 0; i < step.numbers.size(); ++i) args += (i ? ", " : "") + std::to_string(step.numbers[i]);
    transcript_.Line(Transcript::Kind::Answer, op + "(" + args + ") = " + shown);
    // Only a refused check or request writes a Why line.
    if (isCheck && !result) transcript_.Line(Transcript::Kind::Why, why.empty() ? "(no reason given)" : why);
    return true;
}

// Moves the listener count up or down to count. Removal goes from the back, unbinding the same
// pointer before the listener is destroyed; for example, going from 3 to 1 removes the last two.
void Player::SetListeners(size_t count) {
    using zor::bind_n::bind;
    while (listeners_.size() > count) {
        Listener* l = listeners_.back().get();
        service_->OnDataChanged -= bind(&Listener::Changed, l);
        service_->OnActivityRewardNotice -= bind(&Listener::Notice, l);
        listeners_.pop_back();
    }
    while (listeners_.size() < count) {
        listeners_.push_back(std::make_unique<Listener>());
        Listener* l = listeners_.back().get();
        l->service = service_;
        service_->OnDataChanged += bind(&Listener::Changed, l);
        service_->OnActivityRewardNotice += bind(&Listener::Notice, l);
    }
}

// Every frame sent during the step counts, including one sent in answer to a server message.
// Successful RequestActivityReward(2) must send exactly "3 3=2", and a step with no such request
// must send nothing.
void Player::CheckSent(const Step& step, size_t sentBefore) {
    // Only the request a call asked for, and only when it said it sent it.
    std::string sent;
    for (size_t i = sentBefore; i < sentThisSession_.size(); ++i) sent += (sent.empty() ? "" : ", ") + SentText(sentThisSession_[i]);
    if (sent != requested_) {
        Fail(step, "check sent: the module sent " + (sent.empty() ? std::string("nothing") : sent) + ", " +
                       (requested_.empty() ? std::string("no call asked for any") : "its call asked for " + requested_));
    }
}

void Player::CheckReset(const Step& step) {
    std::tm local{};
    if (!platform::LocalTime(host_.clock.Now(), local)) return;
    // For example, day 40 of year Y gives Y*1000+40, and the third month of Y gives Y*100+2.
    const int day = (local.tm_year + 1900) * 1000 + local.tm_yday, month = (local.tm_year + 1900) * 100 + local.tm_mon;
    std::vector<int> byMonth = {qrn::KeySignInFlags};
    for (int i = 0; i < 5; ++i) byMonth.push_back(qrn::KeySignInRewardTaken + i);
    // The first check only records the day; a comparison is made only when the day changed since
    // the last check.
    if (checkedDay_ >= 0 && day != checkedDay_) {
        // No grant comes in a step that moves the clock: what a day's start empties is 0 now,
        // and what only a month's start empties is as it was.
        const bool newMonth = month != checkedMonth_;
        std::string left;
        auto expect = [&](int key, long long expected) {
            const long long value = server_.RecordValue(key);
            if (value != expected) left += (left.empty() ? "" : ", ") + std::string("role value ") + std::to_string(key) + " is " +
                                           DescribeRoleValue(key, value) +
                                           (expected ? " (was " + DescribeRoleValue(key, expected) + ")" : "");
        };
        // After any day change the four activity reward keys must be 0; the month-scoped keys must
        // be 0 after a month change and otherwise equal to the values recorded at the last check.
        for (int i = 0; i < 4; ++i) expect(qrn::KeyActivityRewardTaken + i, 0);
        for (int key : byMonth) expect(key, newMonth ? 0 : monthValues_[key]);
        // The activity value must be 0 and the server must hold no counts at all; each count entry
        // is reported.
        if (server_.RecordActivityValue() != 0) left += (left.empty() ? "" : ", ") + std::string("activity value ") +
                                                         std::to_string(server_.RecordActivityValue());
        for (const auto& count : server_.Counts()) {
            left += (left.empty() ? "" : ", ") + std::string("type ") + std::to_string(count.first) + " counts " +
                    std::to_string(count.second);
        }
        if (!left.empty()) {
            Fail(step, std::string("check reset: after the ") + (newMonth ? "month's" : "day's") +
                           " start the server's record holds " + left);
        }
    }
    // The record is taken on every call, so each comparison is with the state at the previous
    // step's check.
    checkedDay_ = day;
    checkedMonth_ = month;
    for (int key : byMonth) monthValues_[key] = server_.RecordValue(key);
}

// The first checks run after every step with a faulty server; the agreement checks wait until the
// client has heard the server's last reply.
void Player::CheckAgainstServer(const Step& step) {
    qrn::IDailyActivity& s = *service_;
    qrn::IDailyActivityExplain* explain = host_.Explain();
    CheckReset(step);
    // What the module shows as taken, the server granted.
    auto taken = [&](const std::string& why, const std::string& grant) {
        // A reason containing "already" means the module shows the thing as taken, and the server
        // must have granted that exact grant name at some time.
        if (why.find("already") != std::string::npos && !server_.EverGranted(grant)) {
            Fail(step, "check taken: the module shows " + grant + " as taken (" + why + "), which the server never granted");
        }
    };
    std::tm local{};
    // The sign-in grant is named by the day of the month, so on the 14th the grant checked is
    // "sign-in day 14".
    if (platform::LocalTime(host_.clock.Now(), local) && explain) taken(explain->ExplainSignIn(), "sign-in day " + std::to_string(local.tm_mday));
    // The tiers and the item indices go one step past each end on purpose, so refusals of
    // out-of-range values are compared too; item -1 and item size are among them.
    std::vector<int> tiers = {0, 1, 2, 3, 4, 5};
    std::vector<std::pair<int, int>> items;
    for (int index = 0; index <= 6; ++index) {
        const int size = static_cast<int>(s.GetSignInReward(index).ItemRewardList.size());
        for (int item = -1; item <= size; ++item) items.emplace_back(index, item);
    }
    if (explain) {
        for (int tier : tiers) taken(explain->ExplainActivityReward(tier), "tier " + std::to_string(tier));
        for (const auto& it : items) {
            taken(explain->ExplainSignInReward(it.first, it.second),
                  "sign-in reward " + std::to_string(it.first) + " item " + std::to_string(it.second));
        }
        for (int award : kCheckedHolidayAwards) {
            const std::string why = explain->ExplainHolidayAward(award);
            // A holiday award refused as "taken today" is left out of this check.
            if (why.find("taken today") == std::string::npos) taken(why, "holiday award " + std::to_string(award));
        }
    }
    // Until the client has heard the server's last reply, the module may lag behind the server, so
    // no agreement is checked.
    if (!server_.ClientSettled()) return;
    // The client has heard the server's last word: the module agrees with the server's record.
    for (int type = -1; type <= 23; ++type) {
        int count = 0;
        // Every type from -1 to 23 is compared; a type the server has no count for must be 0 in
        // the module.
        s.GetRoleDailyActivityInfo()->GetCompleteNum(type, count);
        auto it = server_.Counts().find(type);
        const int expected = it == server_.Counts().end() ? 0 : it->second;
        if (count != expected) {
            Fail(step, "check counts: type " + std::to_string(type) + " counts " + std::to_string(count) + " in the module, " +
                           std::to_string(expected) + " on the server");
        }
    }
    auto agree = [&](const std::string& what, bool offered, const std::string& refusal, const std::string& why) {
        // The module and the server agree when an offered claim has no refusal or a refused claim
        // has one; for example, offered with the refusal "x" fails.
        if (offered == refusal.empty()) return;
        Fail(step, "check claims: " + what + (offered ? " is offered by the module, the server would refuse it: " + refusal
                                                       : " is refused by the module (" + why + "), the server would grant it"));
    };
    agree("the sign-in", s.CanSignIn(), server_.SignInRefusal(), explain ? explain->ExplainSignIn() : "");
    for (int tier : tiers) {
        agree("tier " + std::to_string(tier), s.CanTakeActivityReward(tier), server_.ActivityRewardRefusal(tier),
              explain ? explain->ExplainActivityReward(tier) : "");
    }
    for (const auto& it : items) {
        agree("sign-in reward " + std::to_string(it.first) + " item " + std::to_string(it.second),
              s.CanTakeSignInReward(it.first, it.second), server_.SignInRewardRefusal(it.first, it.second),
              explain ? explain->ExplainSignInReward(it.first, it.second) : "");
    }
    for (int award : kCheckedHolidayAwards) {
        agree("holiday award " + std::to_string(award), s.CanTakeHolidayAward(award), server_.HolidayAwardRefusal(award),
              explain ? explain->ExplainHolidayAward(award) : "");
    }
    // The sign-in flags read by the module must equal the server's role value.
    if (s.GetSignInFlags() != server_.RecordValue(qrn::KeySignInFlags)) {
        Fail(step, "check claims: the sign-in flags read " + DescribeValue(s.GetSignInFlags()) + ", the server holds " +
                       DescribeValue(server_.RecordValue(qrn::KeySignInFlags)));
    }
}

// A pass writes the step's line and expectation; a failure writes what was expected and what was
// got.
bool Player::Check(const Step& step, bool held, const std::string& expected, const std::string& got) {
    ++expectations_;
    if (held) {
        transcript_.Line(Transcript::Kind::Pass, "#" + std::to_string(step.line) + " " + expected);
        return true;
    }
    return Fail(step, "expected " + expected + ", got " + got);
}

bool Player::Expect(const Step& step) {
    const auto& n = step.numbers;
    switch (step.kind) {
        case StepKind::ExpectAnswer:
            // An answer or why expectation before any call fails rather than comparing with an
            // empty string.
            if (!called_) return Check(step, false, "answer " + step.text, "no call yet");
            return Check(step, answer_ == step.text, "answer " + step.text, answer_);
        case StepKind::ExpectWhy:
            if (!called_) return Check(step, false, "why " + step.text, "no call yet");
            return Check(step, why_ == step.text, "why " + step.text, why_.empty() ? "no refusal" : why_);
        case StepKind::ExpectSent: {
            std::string expected, got;
            for (const SentExpectation& e : step.sent) expected += (expected.empty() ? "" : ", ") + ExpectedText(e);
            for (const std::string& f : sent_) got += (got.empty() ? "" : ", ") + SentText(f);
            // Both sides use "none" for no frames, so an empty "expect sent" holds only when
            // nothing was sent.
            if (expected.empty()) expected = "none";
            if (got.empty()) got = "none";
            sent_.clear();
            return Check(step, expected == got, "sent " + expected, got);
        }
        case StepKind::ExpectSignal: {
            bool found = false;
            std::string heard;
            for (const SignalEvent& e : signals_) {
                heard += (heard.empty() ? "" : ", ") + e.name + (e.hasValue ? "(" + std::to_string(e.value) + ")" : "");
                // Any matching signal among those heard is enough; with the flag, the signal must
                // also carry the value n[0].
                found |= e.name == step.word && (!step.flag || (e.hasValue && e.value == n[0]));
            }
            signals_.clear();
            const std::string expected = "signal " + step.word + (step.flag ? "(" + std::to_string(n[0]) + ")" : "");
            return Check(step, found, expected, heard.empty() ? "no signal" : heard);
        }
        case StepKind::ExpectNoSignal: {
            std::string heard;
            for (const SignalEvent& e : signals_) {
                // An empty word means any signal heard makes the expectation fail.
                if (step.word.empty() || e.name == step.word) heard += (heard.empty() ? "" : ", ") + e.name;
            }
            signals_.clear();
            return Check(step, heard.empty(), "no signal" + (step.word.empty() ? "" : " " + step.word), heard);
        }
        case StepKind::ExpectCount: {
            int count = 0;
            // The module's record is read without a null check, so a count expectation needs the
            // module to hold a record.
            service_->GetRoleDailyActivityInfo()->GetCompleteNum(static_cast<int>(n[0]), count);
            return Check(step, count == n[1], "count " + std::to_string(n[0]) + " " + std::to_string(n[1]), std::to_string(count));
        }
        case StepKind::ExpectValue: {
            PlayerInfo* player = MainPlayer();
            if (!player) return Check(step, false, "a value of the main role", "no main role with player info");
            long long expected = n[1];
            // A timestamp text replaces the number as the expected value, as the Value step does.
            if (!step.text.empty() && !Timestamp(step, step.text, expected)) return false;
            const int key = static_cast<int>(n[0]);
            const long long value = player->GetValue(key);
            return Check(step, value == expected, "value " + std::to_string(key) + " " + DescribeRoleValue(key, expected),
                         DescribeRoleValue(key, value));
        }
        default: return Fail(step, "this step cannot run");
    }
}

}  // namespace

// An unwritable log file stops the run with 1 before any step plays. The configuration directory
// is set before the player and its host are built. A log that could not be written in full adds
// one failure.
int PlaySession(const Session& session, const RunOptions& options, std::ostream& out) {
    std::shared_ptr<zor::FileSink> file;
    if (!options.logFile.empty()) {
        file = std::make_shared<zor::FileSink>(options.logFile);
        if (!file->IsOpen()) {
            std::cerr << "cannot write the log file " << options.logFile << "\n";
            return 1;
        }
    }
    if (!options.configDir.empty()) zor::SetConfigDirectory(options.configDir);
    Player player(options, out);
    int failures = player.Play(session, file);
    if (file && file->Failed()) {
        std::cerr << "the log file " << options.logFile << " could not be written in full\n";
        ++failures;
    }
    return failures;
}

}  // namespace host
