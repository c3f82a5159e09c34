// The platform bridge through a real Java VM. The same program runs twice: with
// the host classes on the class path, and (".no_host") without them.
#include <gtest/gtest.h>
#include <jni.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/PlatformUtil.h"
#include "engine/jni/JniHelper.h"

namespace {

// The environment variable wins over the directory compiled in. Setting it also turns HostExpected
// false, so a run pointed elsewhere may lack the host classes without failing.
const char* ClassPath() {
    const char* env = std::getenv("BUBBLES_JNI_CLASSPATH");
    return env ? env : BUBBLES_JNI_CLASSES_DIR;
}
// An empty value still counts as set, because only a null result from getenv means the variable is
// absent.
bool HostExpected() { return std::getenv("BUBBLES_JNI_CLASSPATH") == nullptr; }

// The static runs the lambda once, so every test shares one VM. A failed start is remembered too:
// each later call returns the same nullptr and each SetUp stops at its first assertion.
JavaVM* Vm() {
    static JavaVM* vm = [] {
        // Static, so the characters that options[0] points to outlive the lambda.
        static std::string cp = std::string("-Djava.class.path=") + ClassPath();
        JavaVMOption options[2];
        options[0].optionString = const_cast<char*>(cp.c_str());
        // Checked JNI: warns about leaked local references and calls made with an exception pending.
        options[1].optionString = const_cast<char*>("-Xcheck:jni");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        // An option the VM does not know makes creation fail instead of being dropped, so the
        // tests cannot run without the JNI checks they rely on.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) return static_cast<JavaVM*>(nullptr);
        return created;
    }();
    return vm;
}

// Everything the VM prints (its checked-JNI warnings) while alive.
class CapturedOutput {
public:
    // Redirects descriptors 1 and 2 rather than C++ streams, so output the VM writes through its
    // own buffers is caught as well. Flushing first keeps text buffered earlier out of the
    // capture.
    CapturedOutput() {
        std::fflush(stdout);
        std::fflush(stderr);
        std::snprintf(path_, sizeof path_, "/tmp/jni-output-XXXXXX");
        fd_ = mkstemp(path_);
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        // Both descriptors share the open file behind fd_ and so one write position: output and
        // error text are appended in turn and do not overwrite each other.
        dup2(fd_, 1);
        dup2(fd_, 2);
    }
    // Ends the capture and returns its text. Call it once, since it closes the saved descriptors
    // and removes the file; failure messages printed after it reach the real output again.
    std::string Finish() {
        // Flushed while still redirected, so buffered text goes to the file and not to the
        // restored output.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        close(savedOut_);
        close(savedErr_);
        std::string text;
        // Opening by path starts reading at offset 0, whereas fd_ stands at the end of what was
        // written.
        if (std::FILE* f = std::fopen(path_, "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
            std::fclose(f);
        }
        close(fd_);
        unlink(path_);
        return text;
    }

private:
    // mkstemp rewrites the six X characters in place, which gives Finish the real name to open and
    // remove.
    char path_[64];
    int fd_ = -1, savedOut_ = -1, savedErr_ = -1;
};

// Gives each test a freshly reset PlatformUtil over a new JNI host, and records whether the Java
// host classes can be loaded. The VM and its static Java fields live on between tests.
class JniBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Vm(), nullptr) << "the Java VM did not start";
        eng::JniHelper::setJavaVM(Vm());
        env = eng::JniHelper::getEnv();
        ASSERT_NE(env, nullptr);
        // A failed FindClass leaves an exception pending, so ExceptionClear has to run before the
        // host is created and makes further JNI calls.
        jclass probe = env->FindClass("com/morvane/game/platform/ToolUtil");
        hostPresent = probe != nullptr;
        if (probe) env->DeleteLocalRef(probe);
        env->ExceptionClear();
        PlatformUtil::ResetForTest();
        PlatformUtil::SetHost(CreateJniPlatformHost());
    }
    void TearDown() override { PlatformUtil::ResetForTest(); }

    // Missing classes fail the test in the normal run and skip it in the other. The macros return
    // only from this helper, so callers must check HasFatalFailure and IsSkipped and return
    // themselves.
    void NeedHost() {
        if (HostExpected()) {
            ASSERT_TRUE(hostPresent) << "host classes missing from " << ClassPath();
        }
        if (!hostPresent) GTEST_SKIP() << "run without host classes";
    }
    void NeedNoHost() {
        if (hostPresent) GTEST_SKIP() << "run with host classes";
    }
    // Returns a new local reference that the caller must delete, as the three helpers below do.
    jclass Tool() { return env->FindClass("com/morvane/game/platform/ToolUtil"); }
    int StaticInt(const char* field) {
        jclass c = Tool();
        int v = env->GetStaticIntField(c, env->GetStaticFieldID(c, field, "I"));
        env->DeleteLocalRef(c);
        return v;
    }
    void SetStaticInt(const char* field, int v) {
        jclass c = Tool();
        env->SetStaticIntField(c, env->GetStaticFieldID(c, field, "I"), v);
        env->DeleteLocalRef(c);
    }
    void SetStaticBool(const char* field, bool v) {
        jclass c = Tool();
        env->SetStaticBooleanField(c, env->GetStaticFieldID(c, field, "Z"), v ? JNI_TRUE : JNI_FALSE);
        env->DeleteLocalRef(c);
    }

    JNIEnv* env = nullptr;
    bool hostPresent = false;
};

TEST_F(JniBridge, EachCallReachesItsHostMethod) {
    NeedHost();
    if (HasFatalFailure() || IsSkipped()) return;
    PlatformUtil* util = PlatformUtil::GetInstance();
    EXPECT_TRUE(util->IsReady());
    // The last character lies outside the basic plane. Its four UTF-8 bytes differ from the six of
    // Java's modified UTF-8, so a plain GetStringUTFChars copy would not match.
    EXPECT_EQ(util->GetVersionName(), "2.5.1 版本 \xF0\x9F\x98\x80");

    // A remembered first answer would fail at 0, and an answer squeezed to 0 or 1 would fail at 7.
    for (int value : {1, 0, 7}) {
        SetStaticInt("musicSwitch", value);
        EXPECT_EQ(util->GetMusicSwitch(), value) << "read afresh at every call";
    }
    // The Java counters run on across tests, so the checks compare with the value before the
    // calls.
    int feedback = StaticInt("feedbackCalls"), exits = StaticInt("exitCalls");
    EXPECT_EQ(util->OpenFeedback(), 1);
    util->ExitGame();
    EXPECT_EQ(StaticInt("feedbackCalls"), feedback + 1);
    EXPECT_EQ(StaticInt("exitCalls"), exits + 1);
}

TEST_F(JniBridge, VersionNameIsReadOnce) {
    NeedHost();
    if (HasFatalFailure() || IsSkipped()) return;
    PlatformUtil* util = PlatformUtil::GetInstance();
    std::string first = util->GetVersionName();
    jclass device = env->FindClass("com/morvane/game/platform/DeviceUtil");
    jstring other = env->NewStringUTF("9.9");
    // The static field holds 9.9 from here on, so a test that expects the original name has to run
    // before this one.
    env->SetStaticObjectField(device, env->GetStaticFieldID(device, "versionName", "Ljava/lang/String;"), other);
    EXPECT_EQ(util->GetVersionName(), first);
    // A new host sees 9.9, which proves the field did change and that the answer above came from
    // the earlier read.
    EXPECT_EQ(CreateJniPlatformHost()->GetVersionName(), "9.9");
    env->DeleteLocalRef(other);
    env->DeleteLocalRef(device);
}

// Checked JNI warns when a native frame holds more local references than it
// reserved. The game's main loop never returns to Java, so every reference
// the bridge makes must be deleted by the bridge.
TEST_F(JniBridge, CallsLeaveNoLocalReferencesBehind) {
    NeedHost();
    if (HasFatalFailure() || IsSkipped()) return;
    // PlatformUtil keeps the first version name, so the loop calls a host directly.
    auto host = CreateJniPlatformHost();
    SetStaticBool("feedbackThrows", false);

    CapturedOutput clean;
    // The frame gives the count a known start. With 50 rounds, a single reference kept per round
    // makes 50, above the 4 reserved plus the margin of 32.
    ASSERT_EQ(env->PushLocalFrame(4), JNI_OK);
    for (int i = 0; i < 50; ++i) {
        host->GetVersionName();
        host->GetMusicSwitch();
        host->OpenFeedback();
        host->ExitGame();
    }
    env->PopLocalFrame(nullptr);
    std::string output = clean.Finish();
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;

    // The detector itself: references that are kept do show up.
    CapturedOutput leaky;
    // The 100 references kept below exceed 4 + 32 = 36. Without this half, a VM that never warned
    // would let the first check pass.
    ASSERT_EQ(env->PushLocalFrame(4), JNI_OK);
    // (The VM allows a margin of 32 over the reserved capacity before it warns.)
    for (int i = 0; i < 100; ++i) env->FindClass("com/morvane/game/platform/ToolUtil");
    env->PopLocalFrame(nullptr);
    output = leaky.Finish();
    EXPECT_NE(output.find("local refs"), std::string::npos) << output;
}

TEST_F(JniBridge, AHostExceptionDoesNotStayPending) {
    NeedHost();
    if (HasFatalFailure() || IsSkipped()) return;
    SetStaticBool("feedbackThrows", true);
    CapturedOutput out;
    PlatformUtil::GetInstance()->OpenFeedback();
    // Asked before the next bridge call, which might otherwise hide a pending exception or set off
    // the warning searched for below.
    bool pending = env->ExceptionCheck();
    int music = PlatformUtil::GetInstance()->GetMusicSwitch();
    std::string text = out.Finish();
    // Restored before the checks, because the Java flag would carry over to later tests.
    SetStaticBool("feedbackThrows", false);
    EXPECT_FALSE(pending);
    EXPECT_EQ(music, StaticInt("musicSwitch"));
    EXPECT_EQ(text.find("exception pending"), std::string::npos) << text;
}

// Needs no host classes: it uses java.lang.System and a class name expected to be absent, so it
// runs in both configurations.
TEST_F(JniBridge, MissingClassOrMethodIsFoundSilently) {
    CapturedOutput out;
    eng::JniMethodInfo info;
    bool missingClass = eng::JniHelper::getStaticMethodInfo(info, "com/morvane/game/platform/NoSuchUtil", "Any", "()V");
    bool pendingAfterClass = env->ExceptionCheck();
    bool missingMethod =
        eng::JniHelper::getStaticMethodInfo(info, "java/lang/System", "NoSuchMethod", "()Ljava/lang/String;");
    // JNI matches the signature exactly, return type included. currentTimeMillis returns a long,
    // so "()I" finds nothing and "()J" below does.
    bool wrongSignature = eng::JniHelper::getStaticMethodInfo(info, "java/lang/System", "currentTimeMillis", "()I");
    bool pendingAfterMethod = env->ExceptionCheck();
    bool found = eng::JniHelper::getStaticMethodInfo(info, "java/lang/System", "currentTimeMillis", "()J");
    std::string text = out.Finish();
    EXPECT_FALSE(missingClass);
    EXPECT_FALSE(missingMethod);
    EXPECT_FALSE(wrongSignature);
    EXPECT_FALSE(pendingAfterClass);
    EXPECT_FALSE(pendingAfterMethod);
    ASSERT_TRUE(found);
    EXPECT_EQ(info.env, env);
    EXPECT_NE(info.methodID, nullptr);
    EXPECT_GT(info.env->CallStaticLongMethod(info.classID, info.methodID), 0);
    EXPECT_FALSE(env->ExceptionCheck());
    // A successful lookup hands its class reference to the caller, who must delete it.
    env->DeleteLocalRef(info.classID);
    EXPECT_EQ(text, "") << "a missing method is not worth a message";
}

TEST_F(JniBridge, WithoutHostClassesEveryCallIsEmpty) {
    NeedNoHost();
    if (IsSkipped()) return;
    CapturedOutput out;
    PlatformUtil* util = PlatformUtil::GetInstance();
    std::string version = util->GetVersionName();
    int music = util->GetMusicSwitch();
    int feedback = util->OpenFeedback();
    util->ExitGame();
    bool pending = env->ExceptionCheck();
    std::string text = out.Finish();
    EXPECT_TRUE(util->IsReady());
    EXPECT_EQ(version, "");
    EXPECT_EQ(music, 0);
    // Feedback still reports 1 without a host, the same value as with one, while the music switch
    // falls back to 0.
    EXPECT_EQ(feedback, 1);
    EXPECT_FALSE(pending);
    EXPECT_EQ(text, "");
}

TEST_F(JniBridge, JavaStringsBecomeUtf8) {
    struct Case {
        jchar utf16[4];
        int len;
        // A std::string, since comparing through a plain char pointer would stop at the embedded
        // NUL.
        std::string utf8;
    };
    const Case cases[] = {
        {{'a', 'b'}, 2, "ab"},
        {{0x8FDE, 0x51FB}, 2, "\xE8\xBF\x9E\xE5\x87\xBB"},  // 连击
        {{0xD83D, 0xDE00}, 2, "\xF0\x9F\x98\x80"},          // one character outside the basic plane
        {{0xD83D, 'x'}, 2, "\xEF\xBF\xBDx"},                // an unpaired surrogate
        {{'a', 0, 'b'}, 3, std::string("a\0b", 3)},          // NUL kept as one byte, not Java's two
    };
    for (const Case& c : cases) {
        // The explicit length lets the zero unit through. The pair D83D DE00 joins to U+1F600,
        // while D83D before an x becomes U+FFFD and the x is kept.
        jstring s = env->NewString(c.utf16, c.len);
        EXPECT_EQ(eng::JniHelper::jstring2string(s), c.utf8);
        env->DeleteLocalRef(s);
    }
    EXPECT_EQ(eng::JniHelper::jstring2string(nullptr), "");
}

}  // namespace
