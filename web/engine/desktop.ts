import { TOKEN_KEY, browserAdapter, forgetFragmentToken, fragmentToken, type Adapter, type SavedFile } from './adapter';
import { ENGINE_PORT, shellInvoke } from './bridge';
import type { UpdateInfo } from './types';

/** What the shell's window tells the page about a file it saved, as a `shelldownload` event. */
interface DownloadNotice {
  name?: string;
  file?: string;
  path?: string;
  error?: string;
}

/** The shell keeps no control characters in a file's name; the page names its saves the same way. */
// eslint-disable-next-line no-control-regex -- control characters are what it removes
const cleanFileName = (name: string) => name.replace(/[\u0000-\u001f\u007f]/g, '');

/** The outcome of the next save the shell reports under `name`. */
function savedAs(name: string): Promise<SavedFile> {
  return new Promise((resolve, reject) => {
    const heard = (event: Event) => {
      const notice = (event as CustomEvent<DownloadNotice | null>).detail;
      if (notice?.name !== name) return;
      window.removeEventListener('shelldownload', heard);
      if (notice.file && notice.path) resolve({ file: notice.file, path: notice.path });
      else reject(new Error(notice.error || 'The file was not saved.'));
    };
    window.addEventListener('shelldownload', heard);
  });
}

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
    saveText: (fileName, text, type) => {
      const name = cleanFileName(fileName);
      const saved = savedAs(name);
      void browser.saveText(name, text, type);
      return saved;
    },
    showInFolder: async (path) => {
      await shellInvoke()('plugin:opener|reveal_item_in_dir', { path });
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
