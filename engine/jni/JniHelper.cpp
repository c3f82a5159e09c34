/*
 * Lets native code reach Java from the thread it happens to be on. Everything rests on one
 * process-wide VM pointer: getEnv derives the calling thread's environment from it, and the method
 * look-up and string conversion ask getEnv afresh on each call. Until the pointer is set they
 * answer with null, false or an empty string.
 */
#include "engine/jni/JniHelper.h"

#include <vector>

#include "engine/Label.h"

namespace eng {
namespace {
// A JNIEnv belongs to a single thread, the VM to the whole process, so the VM is what is kept.
JavaVM* g_vm = nullptr;

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { g_vm = vm; }
JavaVM* JniHelper::getJavaVM() { return g_vm; }

JNIEnv* JniHelper::getEnv() {
    if (!g_vm) return nullptr;
    void* env = nullptr;
    jint rc = g_vm->GetEnv(&env, JNI_VERSION_1_6);
    if (rc == JNI_EDETACHED) {
#ifdef __ANDROID__
        // Android's jni.h declares this parameter as JNIEnv**, the desktop JDK's as void**.
        if (g_vm->AttachCurrentThread(reinterpret_cast<JNIEnv**>(&env), nullptr) != JNI_OK) return nullptr;
#else
        if (g_vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
#endif
    } else if (rc != JNI_OK) {
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature) {
    // Reset first, so a failed look-up never leaves an earlier result behind.
    info = JniMethodInfo();
    JNIEnv* env = getEnv();
    if (!env || !classPath || !methodName || !signature) return false;
    jclass cls = env->FindClass(classPath);
    if (!cls) {
        // A missing class is an answer, not an error: clear the NoClassDefFoundError.
        env->ExceptionClear();
        return false;
    }
    jmethodID id = env->GetStaticMethodID(cls, methodName, signature);
    if (!id) {
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = id;
    return true;
}

std::string JniHelper::jstring2string(jstring str) {
    JNIEnv* env = getEnv();
    if (!env || !str) return "";
    // Java hands out "modified UTF-8", which spells characters outside the
    // basic plane and NUL differently; converting from UTF-16 gives real UTF-8.
    jsize len = env->GetStringLength(str);
    const jchar* chars = env->GetStringChars(str, nullptr);
    if (!chars) return "";
    std::vector<uint32_t> codepoints;
    codepoints.reserve(size_t(len));
    for (jsize i = 0; i < len; ++i) {
        uint32_t c = chars[i];
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. Testing i + 1 against len
        // keeps a high surrogate at the very end from reading past the text.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < len && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(chars[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // an unpaired surrogate
        }
        codepoints.push_back(c);
    }
    env->ReleaseStringChars(str, chars);
    return EncodeUtf8(codepoints);
}

}  // namespace eng
