# kv527_glob_sources(VAR pattern...)
# The files that match, as file(GLOB ... CONFIGURE_DEPENDS) finds them, plus a list file in the
# build folder whose text changes with them: moc looks at a folder's headers again only when one
# of that folder's list files changed, so a new window class found by the glob would otherwise
# never reach moc in an existing build (and the link would miss its vtable).
function(kv527_glob_sources var)
  file(GLOB found CONFIGURE_DEPENDS ${ARGN})
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${var}.cmake)
  file(CONFIGURE OUTPUT ${listing} CONTENT "# ${found}\n")
  include(${listing})
  set(${var} ${found} PARENT_SCOPE)
endfunction()
