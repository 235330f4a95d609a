# Build settings: the service addresses and shared codes the app is built against.
# Defaults point at the bundled reference service on 127.0.0.1 so that a fresh clone runs end to end;
# a production build passes the service's HTTPS addresses with -D options.
set(ORVANE_ACCOUNT_BASE_URL "http://127.0.0.1:47810" CACHE STRING "Base URL of the account server")
set(ORVANE_CONTENT_BASE_URL "http://127.0.0.1:47811" CACHE STRING "Base URL of the content server")
set(ORVANE_ACCESS_CODE "Qelto_NX_ARK" CACHE STRING "Value of the access-code header shared with the service")
set(ORVANE_UPDATE_HOST "http://127.0.0.1:47811" CACHE STRING "Host that serves the update feed")
set(ORVANE_KEYCHAIN_SERVICE "Orvane" CACHE STRING "Service name under which the session tokens are kept in the OS credential store")

set(ORVANE_VLC_DOWNLOAD_URL "https://www.videolan.org/vlc/" CACHE STRING "Download page of VLC")
set(ORVANE_IINA_DOWNLOAD_URL "https://iina.io/" CACHE STRING "Download page of IINA")
set(ORVANE_MPVNET_DOWNLOAD_URL "https://github.com/mpvnet-player/mpv.net/releases" CACHE STRING "Download page of mpvnet")
set(ORVANE_MPV_DOWNLOAD_URL "https://mpv.io/installation/" CACHE STRING "Download page of mpv")

# YouTube's origins: the IFrame Player API's home and the privacy-enhanced embed origin. Tests point
# them at a local stand-in.
set(ORVANE_YOUTUBE_WEB_ORIGIN "https://www.youtube.com" CACHE STRING "YouTube's main web origin (IFrame Player API)")
set(ORVANE_YOUTUBE_NOCOOKIE_ORIGIN "https://www.youtube-nocookie.com" CACHE STRING "YouTube's privacy-enhanced embed origin")

foreach(setting ORVANE_ACCOUNT_BASE_URL ORVANE_CONTENT_BASE_URL ORVANE_UPDATE_HOST ORVANE_YOUTUBE_WEB_ORIGIN ORVANE_YOUTUBE_NOCOOKIE_ORIGIN)
  string(REGEX REPLACE "/+$" "" ${setting} "${${setting}}")
endforeach()

# The build number: given with -DORVANE_BUILD_NUMBER=…, else the number of commits of this checkout
# (so every landed change builds a higher number), else 0 outside a git checkout.
if(NOT DEFINED ORVANE_BUILD_NUMBER OR ORVANE_BUILD_NUMBER STREQUAL "")
  execute_process(COMMAND git rev-list --count HEAD
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE ORVANE_BUILD_NUMBER
                  OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET
                  RESULT_VARIABLE orvane_git_result)
  if(NOT orvane_git_result EQUAL 0 OR NOT ORVANE_BUILD_NUMBER MATCHES "^[0-9]+$")
    set(ORVANE_BUILD_NUMBER 0)
  endif()
endif()
