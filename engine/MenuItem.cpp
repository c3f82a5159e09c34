// Menu items: plain, sprite (three images), image files/frames, and label items.
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace eng {

namespace {
// One tag for each image slot, given to the child when replaceImage adds it. The item itself
// reaches its images through the slot pointers, not by tag.
constexpr int kNormalTag = 0x2a01;
constexpr int kSelectedTag = 0x2a02;
constexpr int kDisabledTag = 0x2a03;
}  // namespace

MenuItem* MenuItem::create(const MenuCallback& callback) {
    auto* m = new MenuItem();
    if (m->initWithCallback(callback)) return static_cast<MenuItem*>(m->autorelease());
    delete m;
    return nullptr;
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    if (!Node::init()) return false;
    // The layouts in Menu place items by their centres, and a selected label item grows about this
    // point.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback_ = callback;
    enabled_ = true;
    selected_ = false;
    return true;
}

void MenuItem::activate() {
    // The enabled check belongs here as well as in the touch test, since activate() can be called
    // directly. An empty callback has to be skipped because calling an empty std::function throws.
    if (enabled_ && callback_) callback_(this);
}

// Built from position, anchor and content size alone; scale and rotation don't enter, unlike in
// boundingBox(). A centred 100 x 40 item at (200, 100) gives origin (150, 80) and size 100 x 40.
Rect MenuItem::rect() const {
    const Size& s = contentSize_;
    return Rect(position_.x - s.width * anchorPoint_.x, position_.y - s.height * anchorPoint_.y, s.width, s.height);
}

// --- MenuItemSprite -------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
    auto* m = new MenuItemSprite();
    if (m->initWithNormalSprite(normal, selected, disabled, callback))
        return static_cast<MenuItemSprite*>(m->autorelease());
    delete m;
    return nullptr;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          const MenuCallback& callback) {
    // The normal image is required because it sets the item's size and is shown whenever no other
    // image applies. Failing here makes create() return null.
    if (!normal) {
        Log("menu item: no normal image");
        return false;
    }
    // This resets the enabled and selected flags, which the image setters below read to choose the
    // visible image.
    if (!initWithCallback(callback)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    // Setting the current image again must stop here: addChild would refuse it for having a
    // parent, and the removal below would then take it out.
    if (image == slot) return;
    if (image) {
        addChild(image, 0, tag);
        // Anchored by its corner at the item's origin, the normal image covers exactly the item's
        // touch rectangle.
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
    }
    // The old image leaves with clean-up and loses the item's reference, so a caller who wants it
    // back must have retained it. The slot is a reference to the member, so the assignment below
    // updates the item.
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image, kNormalTag);
    // Only the normal image sets the size; a larger selected or disabled image doesn't widen the
    // touch area.
    if (normal_) setContentSize(normal_->getContentSize());
    // A new image arrives with its own visible flag, so each setter settles again which image
    // shows.
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image, kSelectedTag);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image, kDisabledTag);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // The normal image is the fallback. Being disabled outranks being selected: a disabled item
    // without a disabled image shows the normal one even if its selected flag is still set.
    Node* shown = normal_;
    if (!enabled_ && disabled_) shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
    // The flag has to change first, because the visibility update reads it.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool on) {
    if (enabled_ == on) return;
    MenuItem::setEnabled(on);
    updateImagesVisibility();
}

// --- MenuItemImage --------------------------------------------------------------

namespace {

// An empty name means that no image was given and yields null, which is accepted for the selected
// and disabled images but makes init fail for the normal one.
Node* ImageFromFile(const std::string& file) { return file.empty() ? nullptr : Sprite::create(file); }
Node* ImageFromFrame(const std::string& frame) {
    return frame.empty() ? nullptr : Sprite::createWithSpriteFrameName(frame);
}

MenuItemImage* MakeImageItem(Node* normal, Node* selected, Node* disabled, const MenuCallback& cb) {
    // The object is built here rather than through MenuItemSprite::create, which would produce the
    // base type.
    auto* m = new MenuItemImage();
    if (m->initWithNormalSprite(normal, selected, disabled, cb)) return static_cast<MenuItemImage*>(m->autorelease());
    delete m;
    return nullptr;
}

}  // namespace

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, const MenuCallback& callback) {
    return MakeImageItem(ImageFromFile(normalFile), ImageFromFile(selectedFile), ImageFromFile(disabledFile),
                         callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const MenuCallback& callback) {
    return create(normalFile, selectedFile, "", callback);
}

MenuItemImage* MenuItemImage::createWithFrameNames(const std::string& normalFrame, const std::string& selectedFrame,
                                                   const std::string& disabledFrame, const MenuCallback& callback) {
    return MakeImageItem(ImageFromFrame(normalFrame), ImageFromFrame(selectedFrame), ImageFromFrame(disabledFrame),
                         callback);
}

// --- MenuItemLabel --------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback) {
    auto* m = new MenuItemLabel();
    if (m->initWithLabel(label, callback)) return static_cast<MenuItemLabel*>(m->autorelease());
    delete m;
    return nullptr;
}

bool MenuItemLabel::initWithLabel(Node* label, const MenuCallback& callback) {
    if (!label) {
        Log("menu item: no label");
        return false;
    }
    if (!initWithCallback(callback)) return false;
    originalScale_ = 1;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // Cascading is already on at this point, so the label takes the item's colour and opacity as
    // it is added.
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    // The same label again is left alone; as a current child it would be refused by addChild and
    // then removed below.
    if (label == label_) return;
    if (label) {
        addChild(label);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(Vec2(0, 0));
        // The size is copied at this moment and defines the touch area. The colour copied next is
        // what enabling the item later restores.
        setContentSize(label->getContentSize());
        colorBackup_ = label->getColor();
    }
    if (label_) removeChild(label_, true);
    label_ = label;
}

void MenuItemLabel::selected() {
    if (!enabled_) return;
    // The scale is saved only on the change to selected. Saving it on a repeated call would record
    // the enlarged value, and a scale of 1 would grow to 1.2 and then 1.44.
    if (!selected_) originalScale_ = getScale();
    MenuItem::selected();
    // Grow about the centre: the item's anchor is its centre.
    setScale(originalScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
    if (!enabled_) return;
    // Only a selected item has a saved scale to go back to; restoring without the check would
    // overwrite a scale set since then. The flag is cleared afterwards because this test needs it.
    if (selected_) setScale(originalScale_);
    MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool on) {
    // Disabling twice must not reach the backup below, or the grey would be saved as the label's
    // own colour.
    if (enabled_ == on) return;
    if (label_) {
        if (!on) {
            // Saved at the moment of disabling, so a colour given to the label while it was
            // enabled comes back.
            colorBackup_ = label_->getColor();
            label_->setColor(disabledColor_);
        } else {
            label_->setColor(colorBackup_);
        }
    }
    MenuItem::setEnabled(on);
}

}  // namespace eng
