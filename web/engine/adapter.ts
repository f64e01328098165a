import type { UpdateInfo } from './types';

export const TOKEN_KEY = 'quillanthorpe.token';
export const PRODUCT_NAME = 'Velmo Quillanthorpe';

/** A file the host saved for the page: its name and where it is. */
export interface SavedFile {
  file: string;
  path: string;
}

/** The interface's one view of its host: a plain browser tab or the desktop shell. */
export interface Adapter {
  kind: 'browser' | 'desktop';
  apiBase: () => string;
  loadToken: () => Promise<string | null>;
  copy: (text: string) => Promise<boolean>;
  setActivity: (agents: string[]) => void;
  /**
   * Saves text as a file in the user's downloads: the saved file once it is there, or null where
   * the host does not say (a browser shows its own downloads). Rejects when the host could not save it.
   */
  saveText: (fileName: string, text: string, type?: string) => Promise<SavedFile | null>;
  /** Shows a saved file selected in the file manager; the desktop shell only. */
  showInFolder?: (path: string) => Promise<void>;
  checkUpdate?: () => Promise<UpdateInfo | null>;
  installUpdate?: () => Promise<void>;
  /** Opens an outside address (http, https, mailto, tel) without leaving the app's page. */
  openUrl?: (url: string) => void;
  /** Has the host start the engine again when it does not answer; the desktop shell only. */
  reviveEngine?: () => Promise<void>;
}

const FRAGMENT_TOKEN = /(?:^#|&)token=([^&]+)/;

function decode(text: string): string | null {
  try {
    return decodeURIComponent(text);
  } catch {
    return null;
  }
}

/** The token handed over in the address fragment; one that cannot be decoded counts as none. */
export function fragmentToken(address: Pick<Location, 'hash'>): string | null {
  const match = FRAGMENT_TOKEN.exec(address.hash);
  return match?.[1] !== undefined ? decode(match[1]) || null : null;
}

/** The token handed over in the address fragment, which then replaces the stored one, else the stored token. */
export function tokenFromLocation(address: Pick<Location, 'hash'>, storage: Storage): string | null {
  const token = fragmentToken(address);
  if (token) {
    storage.setItem(TOKEN_KEY, token);
    return token;
  }
  return storage.getItem(TOKEN_KEY);
}

/** Takes the token out of the visible address and the history, without a reload. */
export function forgetFragmentToken(): void {
  if (!window.location.hash.includes('token=')) return;
  const { pathname, search } = window.location;
  window.history.replaceState(window.history.state, '', `${pathname}${search}#/`);
}

export function activityTitle(agents: string[]): string {
  return agents.length > 0 ? `● ${agents.length} working · ${PRODUCT_NAME}` : PRODUCT_NAME;
}

export function browserAdapter(): Adapter {
  return {
    kind: 'browser',
    apiBase: () => `${window.location.origin}/v1`,
    loadToken: async () => {
      const token = tokenFromLocation(window.location, window.localStorage);
      forgetFragmentToken();
      return token;
    },
    copy: async (text) => {
      try {
        await navigator.clipboard.writeText(text);
        return true;
      } catch {
        return false;
      }
    },
    setActivity: (agents) => {
      document.title = activityTitle(agents);
    },
    saveText: (fileName, text, type = 'text/plain') => {
      const address = URL.createObjectURL(new Blob([text], { type }));
      const link = document.createElement('a');
      link.href = address;
      link.download = fileName;
      // Attached while clicked: not every engine starts a download from a detached link.
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(address), 1000);
      return Promise.resolve(null);
    },
    openUrl: (url) => {
      window.open(url, '_blank', 'noopener,noreferrer');
    },
  };
}
