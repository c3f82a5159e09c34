/*
 * Serves texts, sprite-sheet bookkeeping and clock readings from one object made on first use.
 * That first sharedDataModel() call parses the string table of the language set by then, and later
 * lookups read that table. Sheets go through LoadPlist, which fills the engine's frame cache and
 * notes the file in a registry; callers that drop frames from the cache have to call
 * RemoveResource to keep the two in step.
 */
#include "media/DataModel.h"

#include <cstdio>

#include "app/PlatformUtil.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "media/StringParaseXml.h"
#include "progress/GameClock.h"

namespace {
DataModel*& Slot() {
    static DataModel* model = nullptr;
    return model;
}
std::string& Language() {
    static std::string lang = "zh";
    return lang;
}
}  // namespace

ResouceLoaded* ResouceLoaded::create(const std::string& file) {
    auto* r = new ResouceLoaded();
    r->fileName_ = file;
    r->autorelease();
    return r;
}

DataModel* DataModel::sharedDataModel() {
    auto*& model = Slot();
    if (!model) {
        model = new DataModel();
        model->Init();
    }
    return model;
}

void DataModel::ResetForTest() {
    delete Slot();
    Slot() = nullptr;
}

DataModel::~DataModel() {
    if (table_) table_->release();
    if (registry_) registry_->release();
}

// Anything but exactly "en" becomes "zh", so the comparisons in Init and LocalFile have just two
// values to deal with.
void DataModel::SetLanguage(const std::string& lang) { Language() = lang == "en" ? "en" : "zh"; }
const std::string& DataModel::GetLanguage() { return Language(); }

std::string DataModel::StringFileFor(const std::string& lang) {
    return lang == "en" ? "data/strings-en.xml" : "data/strings-zh.xml";
}

// The suffix goes in before the last dot, so "a.b.png" is looked for as "a.b_en.png". Without a
// dot, or without such a file, the path comes back unchanged.
std::string DataModel::LocalFile(const std::string& path) {
    if (GetLanguage() != "en") return path;
    const std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos) return path;
    const std::string english = path.substr(0, dot) + "_en" + path.substr(dot);
    return eng::FileUtils::getInstance()->isFileExist(english) ? english : path;
}

void DataModel::Init() {
    if (table_) return;
    StringParaseXml* handler = StringParaseXml::parseWithFile(StringFileFor(Language()));
    if (!handler && Language() != "zh") {
        eng::Log("strings: cannot read %s; using the Chinese texts", StringFileFor(Language()).c_str());
        handler = StringParaseXml::parseWithFile(StringFileFor("zh"));
    }
    if (!handler) return;
    table_ = handler->getTable();
    // The handler is autoreleased, so the table needs a reference of its own to outlive it.
    table_->retain();
}

const char* DataModel::GetString(const char* key) const {
    if (!key || !table_ || table_->empty()) return "";
    auto* text = table_->get<eng::RefString>(key);
    return text ? text->getCString() : "";
}

// "level_condition_%d" with 7 looks up "level_condition_7". The buffer holds 95 characters, and a
// longer key is looked up cut off.
const char* DataModel::GetStringFormat(const char* keyFormat, int a) const {
    char key[96];
    std::snprintf(key, sizeof key, keyFormat, a);
    return GetString(key);
}

const char* DataModel::GetStringFormat(const char* keyFormat, int a, int b) const {
    char key[96];
    std::snprintf(key, sizeof key, keyFormat, a, b);
    return GetString(key);
}

void DataModel::LoadPlist(const char* file) {
    if (!file) return;
    // A registered sheet skips the cache load and goes straight to LoadResource, which stores a
    // fresh record under the same name.
    if (!CheckResourceLoad(file) && !eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(file)) return;
    LoadResource(file);
}

bool DataModel::CheckResourceLoad(const char* file) const {
    return file && registry_ && !registry_->empty() && registry_->objectForKey(file) != nullptr;
}

// Notes the name without loading frames: once a sheet is registered this way, LoadPlist no longer
// adds it to the cache.
void DataModel::LoadResource(const char* file) {
    if (!file) return;
    if (!registry_) {
        registry_ = eng::StringDictionary::create();
        registry_->retain();
    }
    registry_->setObject(ResouceLoaded::create(file), file);
}

void DataModel::RemoveResource(const char* file) {
    if (file && registry_) registry_->removeObjectForKey(file);
}

int64_t DataModel::GetTime() const { return GameClock::NowMillis(); }

int DataModel::GetDate() const { return GameClock::Today(); }

int DataModel::OpenFeedback() {
    PlatformUtil::GetInstance()->OpenFeedback();
    return 1;
}
