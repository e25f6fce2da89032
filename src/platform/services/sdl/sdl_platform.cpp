/*
 * Hands log lines, locale queries, folder lookups, URLs and error boxes to SDL, copying the
 * strings SDL allocates before freeing them.
 */
#include "platform/services/sdl/sdl_platform.h"

#include <SDL.h>

namespace pb {

void SdlLogSink::write(LogLevel level, std::string_view text) {
  // A string_view need not end in NUL, so the precision bounds the read.
  if (level == LogLevel::Error)
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%.*s", static_cast<int>(text.size()), text.data());
  else
    SDL_Log("%.*s", static_cast<int>(text.size()), text.data());
}

std::vector<std::string> SdlLocaleSource::preferredLocales() const {
  std::vector<std::string> out;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    // An entry with a null language ends the list; "en" with "US" gives "en_US", without a country
    // just "en".
    for (SDL_Locale* l = locales; l->language; ++l)
      out.push_back(l->country ? std::string(l->language) + "_" + l->country : l->language);
    SDL_free(locales);
  }
  return out;
}

std::filesystem::path SdlHostSystem::programFolder() {
  std::filesystem::path path;
  if (char* base = SDL_GetBasePath()) {
    path = base;
    SDL_free(base);
  }
  return path;
}

std::filesystem::path SdlHostSystem::prefsFolder() {
  std::filesystem::path path;
  // On null the path stays empty, which Preferences takes as a store in memory.
  if (char* p = SDL_GetPrefPath("picturebook", "picturebook")) {
    path = p;
    SDL_free(p);
  }
  return path;
}

void SdlHostSystem::openUrl(const std::string& url) { SDL_OpenURL(url.c_str()); }

void SdlHostSystem::showError(const std::string& title, const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

}  // namespace pb
