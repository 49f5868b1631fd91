# The API reference (docs/Doxyfile.in): the configured Doxyfile and a `docs` target when Doxygen is
# found, not part of `all`. cmake/Package.cmake installs the HTML beside the headers once it is built.
include_guard(GLOBAL)

# The headers the reference covers, each documented class by class, member by member: every header
# of skin/ (a new header joins the list with its comments).
set(QORVEL_DOCS_HEADERS
  skin/library.h
  skin/core/common_data.h
  skin/core/skin_manager.h
  skin/forms/skin_provider.h
  skin/controls/bit_button.h
  skin/controls/bound_label.h
  skin/controls/check_box.h
  skin/controls/combo_edit.h
  skin/controls/controls_state.h
  skin/controls/gauge.h
  skin/controls/labels.h
  skin/controls/mask_edit.h
  skin/controls/num_edit.h
  skin/controls/panel.h
  skin/controls/panel_extras.h
  skin/controls/skinned_button.h
  skin/controls/skinned_combo.h
  skin/controls/skinned_combo_ex.h
  skin/controls/skinned_edit.h
  skin/controls/speed_button.h
  skin/controls/timer_speed_button.h
  skin/controls/group_box.h
  skin/controls/radio_group.h
  skin/compound/color_box.h
  skin/compound/color_dialog.h
  skin/compound/compound_state.h
  skin/compound/dialogs.h
  skin/compound/date_edit.h
  skin/compound/list_view.h
  skin/compound/memo.h
  skin/compound/month_calendar.h
  skin/compound/page_control.h
  skin/compound/path_dialog.h
  skin/compound/scroll_box.h
  skin/compound/shell_combo.h
  skin/compound/shell_list.h
  skin/compound/shell_tree.h
  skin/compound/spin_edit.h
  skin/compound/splitter.h
  skin/compound/status_bar.h
  skin/compound/tab_control.h
  skin/compound/tool_bar.h
  skin/compound/tool_edit.h
  skin/compound/tree_view.h
  skin/compound/up_down.h
  skin/windows/adapter_handlers.h
  skin/windows/bar_wnd.h
  skin/windows/btn_wnd.h
  skin/windows/check_wnd.h
  skin/windows/combo_wnd.h
  skin/windows/dialog_anim.h
  skin/windows/dialog_parts.h
  skin/windows/dialog_broadcast.h
  skin/windows/dialog_wnd.h
  skin/windows/dials.h
  skin/windows/dlg_system_menu.h
  skin/windows/edit_wnd.h
  skin/windows/grid_wnd.h
  skin/windows/handler_paint.h
  skin/windows/list_view_wnd.h
  skin/windows/mdi_wnd.h
  skin/windows/mnu_wnd.h
  skin/windows/panel_wnd.h
  skin/windows/redraw_windows.h
  skin/windows/scroll_refresh.h
  skin/windows/skin_hook.h
  skin/windows/speed_btn_handler.h
  skin/windows/spin_wnd.h
  skin/windows/static_wnd.h
  skin/windows/tab_wnd.h
  skin/windows/tree_view_wnd.h
  skin/windows/windows_services.h
  skin/windows/windows_state.h
  skin/controls/button_core.h
  skin/controls/combo_common.h
  skin/controls/container_paint.h
  skin/controls/controls_services.h
  skin/controls/date_utils.h
  skin/controls/fade.h
  skin/controls/frame_adapter.h
  skin/controls/glyph_mode.h
  skin/controls/glyph_routines.h
  skin/controls/skinned_control.h
  skin/compound/calc_form.h
  skin/compound/popup_calendar.h
  skin/compound/popup_form.h
  skin/compound/shell_change.h
  skin/compound/shell_ctrls.h
  skin/compound/shell_folder.h
  skin/compound/tab_paint.h
  skin/forms/animations.h
  skin/forms/border_owner.h
  skin/forms/ctrl_adapter.h
  skin/forms/ex_borders.h
  skin/forms/form_anim.h
  skin/forms/form_locking.h
  skin/forms/form_messages.h
  skin/forms/form_messages_impl.h
  skin/forms/forms_services.h
  skin/forms/forms_state.h
  skin/forms/frame_paint.h
  skin/forms/glow.h
  skin/forms/mdi.h
  skin/forms/sb_utils.h
  skin/forms/menus.h
  skin/forms/system_menu.h
  skin/forms/title_buttons.h
  skin/graphics/alpha_image_list.h
  skin/graphics/bg_info.h
  skin/graphics/blending.h
  skin/graphics/borders.h
  skin/graphics/cache_paint.h
  skin/graphics/check_glyphs.h
  skin/graphics/fills.h
  skin/graphics/gradients.h
  skin/graphics/graph_utils.h
  skin/graphics/item_paint.h
  skin/graphics/mask_paint.h
  skin/graphics/png_graphic.h
  skin/graphics/scanline.h
  skin/graphics/graphics_state.h
  skin/graphics/stretch.h
  skin/graphics/text_paint.h
  skin/graphics/tool_glyph.h
  skin/core/bg_request.h
  skin/core/composition.h
  skin/core/core_state.h
  skin/core/loader_state.h
  skin/core/loading_context.h
  skin/core/dc_fills.h
  skin/core/defaults.h
  skin/core/description_index.h
  skin/core/form_states.h
  skin/core/gradient_data.h
  skin/core/menu_skin.h
  skin/core/menu_support.h
  skin/core/message_dlg.h
  skin/core/png_image.h
  skin/core/skin_host.h
  skin/core/skin_loading.h
  skin/core/skinned_forms.h
  skin/core/startup.h
  skin/core/state_slot.h
  skin/core/store_utils.h
  skin/core/stored_skins.h
  skin/core/third_party.h
  skin/core/colour_maths.h
  skin/core/consts.h
  skin/core/effects.h
  skin/core/messages.h
  skin/core/threaded_timer.h
  skin/core/fast32.h
  skin/core/utils.h
  skin/core/services.h
  skin/core/skin_pack.h
  skin/core/vcl_utils.h
  skin/core/zlib_stream.h
  skin/core/color_manager.h
  skin/core/png_decoder.h
  skin/core/skin_data.h)
# The component framework's headers, every public member documented.
option(QORVEL_DOCS_FRAMEWORK "Include the framework's headers (framework/) in the API reference" ON)

# Built into another project (add_subdirectory), the target stays off: that project may have a docs
# target of its own.
option(QORVEL_DOCS "Add the docs target (the API reference, when Doxygen is found)" ${PROJECT_IS_TOP_LEVEL})

set(QORVEL_DOCS_OUTPUT "${QORVEL_BINARY_ROOT}/docs")
if(NOT QORVEL_DOCS)
  return()
endif()
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  return()
endif()

set(_inputs "${QORVEL_SOURCE_ROOT}/docs/reference.md")
foreach(h IN LISTS QORVEL_DOCS_HEADERS)
  list(APPEND _inputs "${QORVEL_SOURCE_ROOT}/${h}")
endforeach()
if(QORVEL_DOCS_FRAMEWORK)
  list(APPEND _inputs "${QORVEL_SOURCE_ROOT}/framework")
endif()
list(JOIN _inputs " \\\n                         " QORVEL_DOCS_INPUT)
configure_file("${QORVEL_SOURCE_ROOT}/docs/Doxyfile.in" "${QORVEL_DOCS_OUTPUT}/Doxyfile" @ONLY)

add_custom_target(docs
  COMMAND "${CMAKE_COMMAND}" -E remove_directory "${QORVEL_DOCS_OUTPUT}/html"
  COMMAND Doxygen::doxygen "${QORVEL_DOCS_OUTPUT}/Doxyfile"
  WORKING_DIRECTORY "${QORVEL_DOCS_OUTPUT}"
  COMMENT "Writing the API reference into ${QORVEL_DOCS_OUTPUT}/html"
  VERBATIM)
