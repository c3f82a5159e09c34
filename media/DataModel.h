#pragma once
// Texts by key from the string table, the registry of sprite sheets already in
// the sprite-frame cache, and the clock readings every screen uses.
#include <cstdint>
#include <string>

#include "engine/Containers.h"

// One registered sprite sheet.
class ResouceLoaded : public eng::Ref {
public:
    static ResouceLoaded* create(const std::string& file);
    const std::string& getFileName() const { return fileName_; }
    int getLoaded() const { return loaded_; }

private:
    std::string fileName_;
    int loaded_ = 1;
};

class DataModel {
public:
    static DataModel* sharedDataModel();
    static void ResetForTest();

    // Which table Init reads: "zh" (the default) or "en". Takes effect for a
    // data model created afterwards; there is no switching while running.
    static void SetLanguage(const std::string& lang);
    static const std::string& GetLanguage();
    // "data/strings-zh.xml" or "data/strings-en.xml".
    static std::string StringFileFor(const std::string& lang);
    // An asset with words drawn into it, in the game's language: in English its
    // "_en" twin ("fnt/title_en.fnt" for "fnt/title.fnt") when there is one.
    static std::string LocalFile(const std::string& path);

    // Loads the string table of the chosen language (the Chinese one when the
    // English table is missing); no table when neither can be read.
    void Init();

    // The text of `key`; "" when there is no table or no such key. The pointer
    // stays valid for the life of the process.
    const char* GetString(const char* key) const;
    const char* GetString(const std::string& key) const { return GetString(key.c_str()); }
    // The text of a key format filled with numbers ("level_condition_%d").
    const char* GetStringFormat(const char* keyFormat, int a) const;
    const char* GetStringFormat(const char* keyFormat, int a, int b) const;
    eng::StringDictionary* getStringTable() const { return table_; }

    // Adds the sheet's frames to the sprite-frame cache unless it is registered,
    // then registers it. A sheet that fails to load is not registered, so a
    // later call tries again.
    void LoadPlist(const char* file);
    bool CheckResourceLoad(const char* file) const;
    void LoadResource(const char* file);
    // Forgets a sheet (its frames were removed from the cache).
    void RemoveResource(const char* file);

    // Milliseconds of the time-of-day clock.
    int64_t GetTime() const;
    // The local calendar date as a running day number (consecutive days differ by 1).
    int GetDate() const;

    // Asks the host to open its feedback screen; 1.
    int OpenFeedback();

private:
    DataModel() = default;
    ~DataModel();

    eng::StringDictionary* table_ = nullptr;     // retained
    eng::StringDictionary* registry_ = nullptr;  // retained
};
