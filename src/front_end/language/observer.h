#pragma once
// Components on texts and pictures that follow the interface language. An active observer is
// on LanguageHandler's list and receives OnLanguageChanged(the text of its key in the current
// language) when the language changes and when a scene has loaded.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Image;
class SpriteRenderer;
class Text;

class Observer : public Component {
 public:
  std::string key;

  void OnEnable() override;
  void OnDisable() override;
  virtual void OnLanguageChanged(const std::string& text) = 0;
};

// An interface label. `numbers` fill the text's "{0}", "{1}"... places (amounts, counts).
class UITextObserver : public Observer {
 public:
  Ref<Text> textHolder;
  std::vector<std::string> numbers;
  void Awake() override;
  void OnLanguageChanged(const std::string& text) override;
};

// A text in the world.
class UITextObserver3D : public Observer {
 public:
  Ref<Text> textHolder;
  std::vector<std::string> numbers;
  void Awake() override;
  void OnLanguageChanged(const std::string& text) override;
};

// A text in the world (the older kind of 3D text).
class TextObserver : public Observer {
 public:
  Ref<Text> textHolder;
  void Awake() override;
  void OnLanguageChanged(const std::string& text) override;
};

// An interface picture with one picture per language, in the table's language order.
class ImageObserver : public Observer {
 public:
  Ref<Image> targetImg;
  std::vector<std::string> sourceSprites;
  void Awake() override;
  void OnLanguageChanged(const std::string& text) override;
};

// A picture in the world with one picture per language, in the table's language order.
class SpriteeObserver : public Observer {
 public:
  Ref<SpriteRenderer> targetImg;
  std::vector<std::string> sourceSprites;
  void Awake() override;
  void OnLanguageChanged(const std::string& text) override;
};
