/* A stand-in OpenGL library for binding tests. What it exports is chosen at compile time:
   FAKE_GL_LOCK / FAKE_GL_UNLOCK export the array-locking pair's halves, FAKE_GL_CORE exports a
   few OpenGL 1.1 names. Each function records that it was called. */
int fake_gl_calls = 0;

#ifdef FAKE_GL_CORE
void glClear(unsigned int mask) { (void)mask; ++fake_gl_calls; }
void glFlush(void) { ++fake_gl_calls; }
#endif
#ifdef FAKE_GL_LOCK
void glLockArraysEXT(int first, int count) { (void)first; (void)count; ++fake_gl_calls; }
#endif
#ifdef FAKE_GL_UNLOCK
void glUnlockArraysEXT(void) { ++fake_gl_calls; }
#endif
