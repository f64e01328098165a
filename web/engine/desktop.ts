import { TOKEN_KEY, browserAdapter, forgetFragmentToken, fragmentToken, type Adapter } from './adapter';
import { ENGINE_PORT, shellInvoke } from './bridge';
import type { UpdateInfo } from './types';

/** The adapter inside the desktop shell's window: the browser's, plus the shell's commands. */
export function desktopAdapter(): Adapter {
  const browser = browserAdapter();
  return {
    ...browser,
    kind: 'desktop',
    apiBase: () => `http://127.0.0.1:${ENGINE_PORT}/v1`,
    // The window keeps the token in memory only, never in storage: the shell
    // hands it over at every start, and a program that takes the engine's port
    // must find nothing there. A token an earlier version stored goes.
    loadToken: async () => {
      window.localStorage.removeItem(TOKEN_KEY);
      const token = fragmentToken(window.location);
      forgetFragmentToken();
      if (token) return token;
      try {
        const answer = await shellInvoke()('engine_token');
        return typeof answer === 'string' && answer !== '' ? answer : null;
      } catch {
        return null;
      }
    },
    setActivity: (agents) => {
      try {
        shellInvoke()('set_tray_activity', { agents }).catch(() => undefined);
      } catch {
        // The tray is a nicety; a page without the bridge just has none.
      }
    },
    openUrl: (url) => {
      // The system's browser opens it; the shell refuses anything but its four schemes.
      try {
        shellInvoke()('plugin:opener|open_url', { url }).catch(() => undefined);
      } catch {
        // Without the bridge there is nothing to open it with.
      }
    },
    checkUpdate: async () => ((await shellInvoke()('check_update')) as UpdateInfo | null | undefined) ?? null,
    installUpdate: async () => {
      await shellInvoke()('install_update');
    },
    // Asking the shell for the token makes it start an engine that does not
    // answer, with the same steps and boxes as at start-up.
    reviveEngine: async () => {
      try {
        await shellInvoke()('engine_token');
      } catch {
        // The next boot shows how the engine is doing either way.
      }
    },
  };
}
