#pragma once
// The engine's small JNI utility: the Java VM the native code runs in, static
// method look-up by class path, name and signature, and Java string to UTF-8.
#include <jni.h>

#include <string>

namespace eng {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference: the caller deletes it
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment, attaching the thread when needed;
    // null without a VM.
    static JNIEnv* getEnv();

    // Finds a static method. False (nothing logged, no Java exception left
    // pending, no reference leaked) when the VM, class or method is missing.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature);
    // The UTF-8 text of a Java string ("" for null).
    static std::string jstring2string(jstring str);
};

}  // namespace eng
