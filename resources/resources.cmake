# Writes the one resource collection of the client: the project's own SVGs, the
# Onest faces, the country flags and Qt's own Russian texts. The font and the
# flags are npm packages that ./dev.sh unpacks into build/deps at the versions
# of packages.txt; the Russian texts come with the Qt the client is built
# against (Debian: qt6-translations-l10n), so every build carries them.
set(DAVAD_DEPS_DIR "${PROJECT_SOURCE_DIR}/build/deps" CACHE PATH
    "Folder holding the unpacked npm packages of resources/packages.txt")
set(DAVAD_QT_TRANSLATIONS_DIR "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}" CACHE PATH
    "Folder holding Qt's own translations (qtbase_ru.qm)")

function(davad_package_dir out name)
  file(STRINGS ${PROJECT_SOURCE_DIR}/resources/packages.txt lines REGEX "^${name} ")
  if(NOT lines)
    message(FATAL_ERROR "resources/packages.txt does not pin ${name}")
  endif()
  string(REPLACE " " ";" fields "${lines}")
  list(GET fields 1 version)
  string(REGEX REPLACE "^@" "" folder "${name}")
  string(REPLACE "/" "-" folder "${folder}")
  set(${out} "${DAVAD_DEPS_DIR}/${folder}-${version}" PARENT_SCOPE)
endfunction()

function(davad_write_qrc qrc)
  set(res ${PROJECT_SOURCE_DIR}/resources)
  davad_package_dir(onest "@expo-google-fonts/onest")
  davad_package_dir(flags "flag-icons")

  # alias=file pairs; the Regular face keeps the plain name the font loader opens first.
  set(entries
    "logo.svg=${res}/logo.svg"
    "app-icon.svg=${res}/app-icon.svg"
    "check.svg=${res}/check.svg"
    "chevron-down.svg=${res}/chevron-down.svg"
    "fonts/Onest.ttf=${onest}/400Regular/Onest_400Regular.ttf"
    "fonts/Onest-Medium.ttf=${onest}/500Medium/Onest_500Medium.ttf"
    "fonts/Onest-SemiBold.ttf=${onest}/600SemiBold/Onest_600SemiBold.ttf"
    "fonts/Onest-Bold.ttf=${onest}/700Bold/Onest_700Bold.ttf"
    "licenses/Onest-OFL.txt=${onest}/LICENSE_FONT"
    "licenses/flag-icons-MIT.txt=${flags}/LICENSE"
    "translations/qtbase_ru.qm=${DAVAD_QT_TRANSLATIONS_DIR}/qtbase_ru.qm")
  file(STRINGS ${res}/flag-codes.txt codes)
  foreach(code IN LISTS codes)
    list(APPEND entries "flags/${code}.svg=${flags}/flags/4x3/${code}.svg")
  endforeach()

  set(missing)
  set(body "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
  foreach(entry IN LISTS entries)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} alias)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 path)
    if(NOT EXISTS "${path}")
      list(APPEND missing "${path}")
    endif()
    # Fonts and translations are stored as they are, so that the program can use
    # them in place instead of unpacking a copy onto its heap for its whole run.
    set(stored "")
    if(alias MATCHES "^(fonts|translations)/")
      set(stored " compression-algorithm=\"none\"")
    endif()
    string(APPEND body "  <file alias=\"${alias}\"${stored}>${path}</file>\n")
  endforeach()
  string(APPEND body "</qresource>\n</RCC>\n")
  if(missing)
    list(LENGTH missing count)
    list(SUBLIST missing 0 5 shown)
    list(JOIN shown "\n  " listed)
    message(FATAL_ERROR "${count} resource files are missing, among them:\n  ${listed}\n"
                        "Run ./dev.sh test (or run/bench): it installs Qt's translations "
                        "(qt6-translations-l10n) and fetches the npm packages of "
                        "resources/packages.txt into ${DAVAD_DEPS_DIR}.")
  endif()
  file(CONFIGURE OUTPUT ${qrc} CONTENT "${body}" @ONLY)
endfunction()
