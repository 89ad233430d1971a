/*
 * Starts a background clip of the selected ramp's last replay and reports on it with toasts.
 * OfferClip makes sure that no job is running and that the replay file exists, then starts the
 * job; Update polls it until it ends. Both work on the one `job_`, and `clip_` carries the target
 * path from the start to the closing message.
 */
#include "replay/share_clip.h"

#include <filesystem>

#include "front_end/language/language_handler.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/render/quality_settings.h"
#include "platform/render/screen.h"
#include "platform/replay/clip_job.h"
#include "platform/storage/prefs.h"
#include "platform/ui/toast.h"
#include "replay/run_replays.h"

ShareClip::ShareClip() : job_(std::make_unique<ClipJob>()) {}
// Defaulted here because the header only declares ClipJob, and unique_ptr needs the full type to
// delete it.
ShareClip::~ShareClip() = default;

void ShareClip::Awake() { inst = this; }

std::string ShareClip::ClipPath(int ramp) const { return RunReplays::Folder() + "/ramp" + std::to_string(ramp) + "_clip.mp4"; }

void ShareClip::OfferClip() {
  // Turned away before `clip_` is touched, so the running job is still reported under its own
  // path.
  if (job_->state() == ClipJob::State::Running) {
    Toast::Show(LanguageHandler::Translate("Your clip is on its way..."));
    return;
  }
  int ramp = Prefs::GetInt("SelectedRamp", 1);
  std::string replay = RunReplays::LastPath(ramp);
  if (!std::filesystem::exists(replay)) {
    Toast::Show(LanguageHandler::Translate("No replay to make a clip of"));
    return;
  }
  clip_ = ClipPath(ramp);
  std::string error;
  // At the window's size, as the player sees the game.
  if (Screen::width >= 64 && Screen::height >= 64) {
    // Written to the fields themselves, so the size lasts beyond this call; a window under 64
    // pixels either way leaves them as they were.
    width = Screen::width;
    height = Screen::height;
  }
  // At the graphics quality the player chose, as the game is drawn.
  if (!job_->Start(replay, clip_, width, height, fps, error, program, QualitySettings::GetQualityLevel())) {
    Log::Error("Clip not started: " + error);
    Toast::Show(LanguageHandler::Translate("The clip could not be made"));
    return;
  }
  Toast::Show(LanguageHandler::Translate("Making your clip..."));
}

void ShareClip::Update() {
  // Polling happens only while the job runs, so its outcome is announced in the frame that sees it
  // end and not again.
  ClipJob::State before = job_->state();
  if (before != ClipJob::State::Running) return;
  ClipJob::State now = job_->Poll();
  if (now == ClipJob::State::Done) {
    Log::Info("Clip ready: " + clip_);
    Toast::Show(LanguageHandler::Translate("Clip saved:") + " " + clip_);
  } else if (now == ClipJob::State::Failed) {
    Log::Warning("Clip not made: " + clip_);
    Toast::Show(LanguageHandler::Translate("The clip could not be made"));
  }
}

static const bool registered = [] {
  Registry::Class<ShareClip>("ShareClip")
      .Static("inst", &ShareClip::inst)
      .Field("width", &ShareClip::width)
      .Field("height", &ShareClip::height)
      .Field("fps", &ShareClip::fps)
      .Op("OfferClip", &ShareClip::OfferClip);
  return true;
}();
