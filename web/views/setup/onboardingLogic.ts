// The fixed texts, stored keys and small reckonings of the first-run guide.
import { PRODUCT_SITE } from './site';

export const STORAGE_KEY = 'quillanthorpe.storage';
export const ONBOARD_SECONDS_KEY = 'quillanthorpe.onboardSeconds';

export const WAITLIST_URL = `${PRODUCT_SITE}/pricing/#waitlist`;

export type StorageId = 'local' | 'github' | 'cloud';

export interface StorageOption {
  id: StorageId;
  title: string;
  price: string;
  body: string;
  /** Shown but not yet choosable. */
  soon: boolean;
}

export const storageChoices: readonly StorageOption[] = [
  {
    id: 'local',
    title: 'Local only',
    price: 'Free',
    body: 'Projects stay in a folder on this PC. Nothing leaves it.',
    soon: false,
  },
  {
    id: 'github',
    title: 'Local plus your GitHub',
    price: 'Free',
    body: 'Also back up to your own private repos, only when you press Push.',
    soon: false,
  },
  {
    id: 'cloud',
    title: 'Local plus Velmo Cloud',
    price: 'Pro, about $8 a month',
    body: 'Claude on the web, ChatGPT and other chat apps will join the same memory as the AIs on this PC.',
    soon: true,
  },
];

export const planPlaceholder = [
  '## Phase 1: Get going',
  '- Write down what done looks like',
  '- First working version',
  '',
  '## Phase 2: Finish',
  '- Polish and test',
  '- Ship it',
].join('\n');

export function firstPrompt(slug: string): string {
  return `Read the Quillanthorpe brief for ${slug || 'my project'} and start on the next open task.`;
}

/** Whole seconds as minutes and two-digit seconds: 0:07, 1:42, 12:05. */
export function formatElapsed(ms: number): string {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

/** The duration that is stored: the nearest whole second, 0 when timing never started. */
export function onboardSeconds(start: number | null, end: number): number {
  return start === null ? 0 : Math.round((end - start) / 1000);
}

function safeStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** The stored storage choice: github when github was chosen, else local. */
export function readStorageChoice(storage: Storage | null = safeStorage()): StorageId {
  try {
    return storage?.getItem(STORAGE_KEY) === 'github' ? 'github' : 'local';
  } catch {
    return 'local';
  }
}

/** Stores a value; a browser that refuses storage loses only the remembered value. */
export function remember(key: string, value: string, storage: Storage | null = safeStorage()): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // Private windows and full quotas refuse; the guide goes on without it.
  }
}
