# Writes the page's service worker (sw.js in DIR) from TEMPLATE: the files it
# keeps for offline play, FILES (names in DIR, separated by commas), and the build's
# version, a digest of those files, so that any change to them makes a new
# worker that takes the new files.
#   cmake -DDIR=... -DTEMPLATE=... -DFILES=... -P service_worker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
set(quoted "")
foreach(file IN LISTS FILES)
  file(SHA256 ${DIR}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  if(quoted)
    string(APPEND quoted ", ")
  endif()
  string(APPEND quoted "'${file}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 PELKARONDE_WEB_VERSION)
set(PELKARONDE_WEB_FILES ${quoted})
configure_file(${TEMPLATE} ${DIR}/sw.js @ONLY)
