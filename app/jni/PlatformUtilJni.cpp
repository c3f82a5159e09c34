// The host services on Android: static methods of the app's Java classes.
// Every call looks the method up afresh and deletes its local references at
// once, since the main loop never returns to Java to free them.
#include "app/PlatformUtil.h"
#include "engine/jni/JniHelper.h"

#ifdef __ANDROID__
#include <SDL.h>
#endif

namespace {

const char* const kDeviceUtil = "com/morvane/game/platform/DeviceUtil";
const char* const kToolUtil = "com/morvane/game/platform/ToolUtil";

class JniHost : public PlatformHost {
public:
    std::string GetVersionName() override {
        eng::JniMethodInfo t;
        if (!eng::JniHelper::getStaticMethodInfo(t, kDeviceUtil, "GetVersionName", "()Ljava/lang/String;")) return "";
        auto str = static_cast<jstring>(t.env->CallStaticObjectMethod(t.classID, t.methodID));
        bool threw = ClearException(t.env);
        t.env->DeleteLocalRef(t.classID);
        if (threw) return "";
        std::string name = eng::JniHelper::jstring2string(str);
        if (str) t.env->DeleteLocalRef(str);
        return name;
    }

    int GetMusicSwitch() override {
        eng::JniMethodInfo t;
        if (!eng::JniHelper::getStaticMethodInfo(t, kToolUtil, "GetMusicSwitch", "()I")) return 0;
        jint value = t.env->CallStaticIntMethod(t.classID, t.methodID);
        bool threw = ClearException(t.env);
        t.env->DeleteLocalRef(t.classID);
        return threw ? 0 : int(value);
    }

    void OpenFeedback() override { CallVoid("OpenFeedback"); }
    void ExitGame() override { CallVoid("ExitGame"); }

private:
    static void CallVoid(const char* method) {
        eng::JniMethodInfo t;
        if (!eng::JniHelper::getStaticMethodInfo(t, kToolUtil, method, "()V")) return;
        t.env->CallStaticVoidMethod(t.classID, t.methodID);
        ClearException(t.env);
        t.env->DeleteLocalRef(t.classID);
    }
    // An exception thrown by the host must not stay pending into the next JNI
    // call (the VM would abort): the call counts as answered with nothing.
    static bool ClearException(JNIEnv* env) {
        if (!env->ExceptionCheck()) return false;
        env->ExceptionClear();
        return true;
    }
};

}  // namespace

std::unique_ptr<PlatformHost> CreateJniPlatformHost() { return std::make_unique<JniHost>(); }

#ifdef __ANDROID__
std::unique_ptr<PlatformHost> CreateDefaultPlatformHost() {
    // SDL's Java activity owns the VM; its thread is already attached.
    if (!eng::JniHelper::getJavaVM()) {
        auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
        JavaVM* vm = nullptr;
        if (env && env->GetJavaVM(&vm) == JNI_OK) eng::JniHelper::setJavaVM(vm);
    }
    return CreateJniPlatformHost();
}
#endif
