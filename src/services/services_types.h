#pragma once
// Enumerations shared across the services layer. Their values are stored and compared as
// integers (the server documents carry them as numbers).
// Ad sources and the states of an ad slot.
enum class ADS : int {
  VELMORA = 0,
  ENGINEADS = 1,
  ADMOB = 2,
  VUNGLE = 3,
  IRONSOURCE = 4,
  FACEBOOK = 5,
  APPLOVIN = 6,
  NONE = 7,
  LOADING = 8,
  NEWREQUEST = 9,
};

// How the next ad network is picked from a list.
enum class ADSHOWINGTYPE : int { NORMAL = 0, ROTATIONAL = 1, BACKUP_ROTATIONAL = 2 };

// Which dialog the next yes/no answer of the native helper belongs to.
enum class NativeDialogType : int { EXITPAGE = 0, SHAREPOPUP = 2, RATEPOPUP = 3, UPDATEPOPUP = 4, NONE = 5 };

// Share targets.
enum class NativeShare : int { FACEBOOK = 0, TWITTER = 1, WHATSAPP = 2, INSTAGRAM = 3, COMMON = 4 };

// What a sign-in is for.
enum class SignInType : int { LEADERBOARD = 0, ACHEIVMENTS = 1, CLOUD_DATA = 2, NONE = 3 };

// What a Facebook login is for.
enum class FacebookSignIn : int { NONE = 0, Authenticattion = 1, SHARE = 2, SHAREPOPUP = 3 };

// What a rewarded video pays once watched.
enum class RewardType_Velmora : int {
  Revive = 0,
  DoubleReward = 1,
  Hammer = 2,
  Coins = 3,
  levelClearDoubleCash = 4,
  LuckyReward = 5,
  skipLevel2 = 6,
  skipLevel4 = 7,
  skipLevel6 = 8,
  saveme9 = 9,
  saveme = 10,
  saveme1 = 11,
  saveme2 = 12,
  saveme3 = 13,
  saveme4 = 14,
  saveme5 = 15,
  saveme6 = 16,
  saveme7 = 17,
  saveme8 = 18,
  saveme10 = 19,
  TempLevel = 20,
  challengetime = 21,
  // One video watched toward a locked vehicle from its lock panel: each counts its video
  // count down, and the vehicle is the player's when it reaches zero.
  vehicleVideo = 22,
};

// Named moments of the game for the analytics sinks; a page's event name is its member name.
enum class Page : int {
  Menu_Page = 0,
  Game_Page = 1,
  Level_Completed = 2,
  Level_Failed = 3,
  Pause_To_Home = 4,
  Revive_Clicked = 5,
  Revive_Success = 6,
  VelmoraAd_Clicked = 7,
  None = 8,
};
