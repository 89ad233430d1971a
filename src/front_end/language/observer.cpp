/*
 * Ties texts and pictures to the interface language. Enabling an observer puts it on
 * LanguageHandler's shared list and disabling takes it off; in between, the handler calls
 * OnLanguageChanged on it. Text observers write the text they are handed, while picture observers
 * ignore it and pick a sprite by the current index. Awake looks for the target on the same object
 * unless one is already set.
 */
#include "front_end/language/observer.h"

#include <algorithm>

#include "front_end/language/language_handler.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace {
// A template, because it needs no more of its target than a sprite member. An index outside the
// list leaves the picture as it is: with three sprites, index 3 changes nothing.
template <class T>
void SetPicture(T* target, const std::vector<std::string>& sprites) {
  if (!target || !LanguageHandler::_instance) return;
  int index = LanguageHandler::_instance->currentLanguageIndex();
  if (index >= 0 && index < static_cast<int>(sprites.size())) target->sprite = sprites[index];
}
}  // namespace

void Observer::OnEnable() {
  LanguageHandler::observers.push_back(this);
  // During a scene load the handler's refresh at the end brings the text; without a handler the
  // label keeps what it shows.
  if (!LanguageHandler::isSceneLoading && LanguageHandler::_instance)
    OnLanguageChanged(LanguageHandler::_instance->GetCurrentLanguageText(key));
}

void Observer::OnDisable() {
  auto& list = LanguageHandler::observers;
  // The list holds plain pointers, so an observer has to leave it before it is destroyed. Removing
  // one that is not listed does nothing.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void UITextObserver::Awake() {
  if (!textHolder) textHolder = GetComponent<Text>();
}
void UITextObserver::OnLanguageChanged(const std::string& text) {
  if (textHolder) textHolder->text = LanguageHandler::Fill(text, numbers);
}

void UITextObserver3D::Awake() {
  if (!textHolder) textHolder = GetComponent<Text>();
}
void UITextObserver3D::OnLanguageChanged(const std::string& text) {
  if (textHolder) textHolder->text = LanguageHandler::Fill(text, numbers);
}

void TextObserver::Awake() {
  if (!textHolder) textHolder = GetComponent<Text>();
}
void TextObserver::OnLanguageChanged(const std::string& text) {
  // No numbers are kept here, so only line breaks are converted and a "{0}" would stay visible.
  if (textHolder) textHolder->text = LanguageHandler::Fill(text, {});
}

void ImageObserver::Awake() {
  if (!targetImg) targetImg = GetComponent<Image>();
}
void ImageObserver::OnLanguageChanged(const std::string&) { SetPicture(targetImg.get(), sourceSprites); }

void SpriteeObserver::Awake() {
  if (!targetImg) targetImg = GetComponent<SpriteRenderer>();
}
void SpriteeObserver::OnLanguageChanged(const std::string&) { SetPicture(targetImg.get(), sourceSprites); }

static const bool registered = [] {
  // key is declared in Observer, so its member pointer has the base's type; the cast turns it into
  // one of the registered class.
  Registry::Class<UITextObserver>("UITextObserver").Field("key", static_cast<std::string UITextObserver::*>(&UITextObserver::key));
  Registry::Class<UITextObserver3D>("UITextObserver3D").Field("key", static_cast<std::string UITextObserver3D::*>(&UITextObserver3D::key));
  Registry::Class<TextObserver>("TextObserver").Field("key", static_cast<std::string TextObserver::*>(&TextObserver::key));
  Registry::Class<ImageObserver>("ImageObserver").Field("key", static_cast<std::string ImageObserver::*>(&ImageObserver::key));
  Registry::Class<SpriteeObserver>("SpriteeObserver").Field("key", static_cast<std::string SpriteeObserver::*>(&SpriteeObserver::key));
  return true;
}();
