// The texture manager: a table of 1001 slots, each an OpenGL texture made from one image file
// with one filter type, shared by every caller that asks for the same pair.

#include "txman.h"

#include <cstdio>

#include "gl.h"
#include "glu.h"
#include "kstutils.h"

// Each slot is live only while it is both uploaded and not free; the handle callers get back is
// the slot's OpenGL texture name, and lookups match on it.
txman_texture Textures[txman_slots];

namespace {

// mag and min are the magnification and minification filters; mipmaps picks gluBuild2DMipmaps over
// a single glTexImage2D level.
struct FilterSetting {
  GLint mag, min;
  bool mipmaps;
};

// Indexed by txman_filter; other types set no filter and upload nothing.
const FilterSetting filter_settings[] = {
    {GL_NEAREST, GL_NEAREST, false},
    {GL_LINEAR, GL_LINEAR, false},
    {GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, true},
    {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, true},
};

// Claim clears free before Upload sets uploaded, so a slot between the two is not live and Share,
// unload and datatype skip it.
bool IsLive(const txman_texture& t) { return t.uploaded && !t.free; }

// datatype is not reset here, so a freed slot keeps the bits per pixel of its last image.
void ResetSlot(txman_texture& t) {
  t.name = Text("empty");
  t.gl_name = 0;
  t.uploaded = false;
  t.free = true;
  t.type = filter_linear_mipmap;
  t.reqs = 0;
}

void DeleteTexture(const txman_texture& t) {
  const GLuint name = GLuint(t.gl_name);
  glDeleteTextures(1, &name);
}

// Creates the slot's OpenGL texture from the decoded image and releases the image.
void Upload(txman_texture& t, PXBitmap image) {
  GLuint name = 0;
  glGenTextures(1, &name);
  t.gl_name = GLint(name);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name);
  const GLenum format = image->depth == 32 ? GL_RGBA : GL_RGB;
  const GLint components = image->depth / 8;
  t.datatype = image->depth;
  if (t.type >= 0 && t.type <= filter_linear_mipmap) {
    const FilterSetting& f = filter_settings[t.type];
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f.mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f.min);
    if (f.mipmaps)
      gluBuild2DMipmaps(GL_TEXTURE_2D, components, image->width, image->height, format, GL_UNSIGNED_BYTE,
                        image->pixels);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, components, image->width, image->height, 0, format, GL_UNSIGNED_BYTE,
                   image->pixels);
  }
  t.uploaded = true;
  txFree(image);
}

// Every live slot matching both file name and filter gains a request, and the last match's name is
// returned; the result is 0 when nothing matches.
txman_handle Share(const Text& file_name, txman_filter filter) {
  txman_handle handle = 0;
  for (txman_texture& t : Textures)
    if (t.name == file_name && t.type == filter && IsLive(t)) {
      handle = t.gl_name;
      t.reqs++;
    }
  return handle;
}

// Takes the first free slot in table order and starts it at one request; when none is free it
// shows a message box naming the file.
txman_texture& Claim(const Text& file_name, txman_filter filter) {
  for (txman_texture& t : Textures)
    if (t.free) {
      t.name = file_name;
      t.free = false;
      t.type = filter;
      t.reqs = 1;
      return t;
    }
  MsgBox((Text("Texture manager error: all ") + IntToStr(txman_slots) + " texture slots are taken. ( " +
          file_name.view() + " )")
             .view());
}

}  // namespace

void txman_unit_init() { txman_init(); }

void txman_init() {
  for (txman_texture& t : Textures) ResetSlot(t);
}

// Same file and filter as a live slot reuses its texture; otherwise a slot is claimed first and
// the image decoded and uploaded into it.
txman_handle txman_load(const Text& file_name, txman_filter filter) {
  const txman_handle shared = Share(file_name, filter);
  if (shared != 0) return shared;
  txman_texture& t = Claim(file_name, filter);
  PXBitmap image = TXLoad(file_name.view());
  if (!image) MsgBox((Text("Error occoured ! Texture Loader Error. ( ") + file_name.view() + " )").view());
  Upload(t, image);
  return t.gl_name;
}

// A texture's memory is deleted and its slot freed only when its request count falls below 1. The
// name and type stay until Claim reuses the slot.
void txman_unload(txman_handle handle) {
  for (txman_texture& t : Textures)
    if (IsLive(t) && t.gl_name == handle) {
      t.reqs--;
      if (t.reqs < 1) {
        DeleteTexture(t);
        t.free = true;
        t.uploaded = false;
      }
    }
}

// Returns 0 when no live slot holds the handle.
int32_t txman_datatype(txman_handle handle) {
  int32_t datatype = 0;
  for (const txman_texture& t : Textures)
    if (IsLive(t) && t.gl_name == handle) datatype = t.datatype;
  return datatype;
}

// Writes one line per slot that is not free, names printed by length with %.*s; returns without
// writing when the file does not open.
void txman_info(const Text& file_name) {
  FILE* f = std::fopen(CStr(file_name), "w");
  if (!f) return;
  std::fputs("kestrel!dunhollow texture management system\n \n", f);
  for (const txman_texture& t : Textures) {
    if (t.free) continue;
    std::fprintf(f, "%.*s OpenGL ref.:%d uploaded:%s type:%d reqs.:%d\n", int(t.name.len), t.name.chars,
                 int(t.gl_name), t.uploaded ? "TRUE" : "FALSE", int(t.type), int(t.reqs));
  }
  std::fclose(f);
}

// Drops every slot at once whatever its request count, so any handle still held by a caller no
// longer matches a slot.
void txman_release_all() {
  for (txman_texture& t : Textures) {
    if (IsLive(t)) DeleteTexture(t);
    ResetSlot(t);
  }
}

// Each live slot is decoded again from its file and uploaded with its own filter. Upload asks
// OpenGL for a fresh name, which need not equal the handle callers still hold.
void txman_reload_all() {
  for (txman_texture& t : Textures) {
    if (!IsLive(t)) continue;
    PXBitmap image = TXLoad(t.name.view());
    if (!image) MsgBox("Error occoured ! Texture Loader Error. (NIL RETURN VALUE)");
    DeleteTexture(t);
    Upload(t, image);
  }
}
