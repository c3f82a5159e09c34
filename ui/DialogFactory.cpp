/*
 * Holds the factory's single instance and its game screen calls: the screen is built when first
 * shown and reused after that, and the other calls act on it only once it exists.
 */
#include "ui/DialogFactory.h"

#include "gameplay/GameLayerDialog.h"
#include "media/AudioEffectManager.h"

namespace {
DialogFactory* g_factory = nullptr;
}  // namespace

DialogFactory* DialogFactory::GetInstance() {
    if (!g_factory) g_factory = new DialogFactory();
    return g_factory;
}

void DialogFactory::ResetForTest() {
    delete g_factory;
    g_factory = nullptr;
}

GameLayerDialog* DialogFactory::getGameLayerDialog() const {
    // Obtain puts a GameLayerDialog in this slot, so the downcast holds; an empty slot stays null
    // through it.
    return static_cast<GameLayerDialog*>(dialogs_[kGameLayer].get());
}

BaseLayer* DialogFactory::GetGameLayer() const {
    GameLayerDialog* screen = getGameLayerDialog();
    return screen ? screen->getGameLayer() : nullptr;
}

void DialogFactory::ShowGameLayerDialog(BaseLayer* parent) {
    GameLayerDialog* screen = Obtain<GameLayerDialog>(kGameLayer);
    if (!screen) return;
    // The kept screen may still hang on its last parent, so it is taken off before it is shown
    // again.
    screen->Remove();
    // The game screen comes up at once, without dimming or sound.
    screen->ShowNoAnim(parent, CCBaseDialog::kDialogZOrder);
    AudioEffectManager* audio = AudioEffectManager::instance();
    audio->CloseMusic();
    audio->PlayBackgroundMusic(kSoundGameMusic);
}

void DialogFactory::CancelGameLayerDialog() {
    if (GameLayerDialog* screen = getGameLayerDialog()) screen->ExitDialog();
}

void DialogFactory::SetGameLayerStart() {
    if (GameLayerDialog* screen = getGameLayerDialog()) screen->setLevelStarted(true);
}

bool DialogFactory::GetGameLayerIsStart() const {
    GameLayerDialog* screen = getGameLayerDialog();
    return screen && screen->getLevelStarted();
}

// The stepper runs only while no game screen has been created; after that the requests go to the
// screen.
void DialogFactory::UpdateBox2d() {
    if (GameLayerDialog* screen = getGameLayerDialog()) screen->OpenBox2dUpdate();
    else if (fallStepper_) fallStepper_();
}
