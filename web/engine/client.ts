import type {
  BackupPlan,
  BackupResult,
  BriefPreview,
  CaptureState,
  ChangesReport,
  ConflictBody,
  ConnectOptions,
  ConnectResult,
  Connection,
  DoctorReport,
  ErrorBody,
  HealthReport,
  HygieneReport,
  IndexEntry,
  IndexFilter,
  NewProject,
  PairCode,
  PairedDevices,
  Project,
  ProjectFile,
  ReadPart,
  RelatedFiles,
  SearchHit,
  TaskFinish,
  TaskUpdate,
  Timeline,
  TokenStats,
  WriteFileBody,
} from './types';

export const OFFLINE_MESSAGE = 'The Quillanthorpe engine is not answering on this PC.';

const PAGE_SIZE = 200;
const MAX_PAGES = 200;

/** Every failed engine call ends in one of these. */
export class ApiError extends Error {
  readonly code: string;
  readonly status: number;
  readonly data: ErrorBody;

  constructor(code: string, status: number, message: string, data: ErrorBody = {}) {
    super(message);
    this.name = 'ApiError';
    this.code = code;
    this.status = status;
    this.data = data;
  }

  /** The conflict body (current text and version) of a `conflict` answer, else null. */
  get conflict(): ConflictBody | null {
    return this.code === 'conflict' ? this.data : null;
  }
}

export function isApiError(value: unknown): value is ApiError {
  return value instanceof ApiError;
}

type Json = unknown;
type Query = Record<string, string | number | boolean | undefined>;

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** "?k=v&…" from the entries in their order; undefined and "" are left out. */
export function qs(query: Query): string {
  const pairs: string[] = [];
  for (const [key, value] of Object.entries(query)) {
    if (value === undefined || value === '') continue;
    pairs.push(`${key}=${encodeURIComponent(String(value))}`);
  }
  return pairs.length ? `?${pairs.join('&')}` : '';
}

export function p(slug: string): string {
  return `/projects/${encodeURIComponent(slug)}`;
}

function parseBody(text: string): Json {
  if (text === '') return null;
  try {
    return JSON.parse(text) as Json;
  } catch {
    return null;
  }
}

function pick<T>(answer: Json, key: string): T[] {
  if (!isObject(answer)) throw new Error(`The engine's answer is not an object with "${key}".`);
  const list = answer[key];
  if (!Array.isArray(list)) throw new Error(`The engine's answer has no "${key}" list.`);
  return list as T[];
}

/** How a caller follows a long paged list: each page as it comes, and a way to stop. */
export interface Paging<T> {
  onPage?: (items: readonly T[]) => void;
  signal?: AbortSignal;
}

/**
 * The interface's one way to the engine's HTTP API. It keeps no state beyond
 * its base and token source: no cache, no queue, no retries, no time-outs.
 */
export class EngineClient {
  readonly mode = 'engine';
  readonly base: string;
  readonly getToken: () => string | null;

  constructor(base: string, getToken: () => string | null) {
    this.base = base.endsWith('/') ? base.slice(0, -1) : base;
    this.getToken = getToken;
  }

  async call<T = Json>(method: string, path: string, body?: unknown): Promise<T> {
    const token = this.getToken();
    const headers: Record<string, string> = {};
    if (token) headers.authorization = `Bearer ${token}`;
    const init: RequestInit = { method, headers };
    if (body !== undefined) {
      headers['content-type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
    let response: Response;
    try {
      response = await fetch(this.base + path, init);
    } catch {
      throw new ApiError('engine_offline', 0, OFFLINE_MESSAGE);
    }
    // A failure while the body streams in is passed on as the platform's own error.
    const parsed = parseBody(await response.text());
    if (response.status < 200 || response.status > 299) {
      const data: ErrorBody = isObject(parsed) ? parsed : {};
      const code = typeof data.error === 'string' && data.error ? data.error : 'internal';
      const message =
        typeof data.message === 'string' && data.message ? data.message : `HTTP ${response.status}`;
      throw new ApiError(code, response.status, message, data);
    }
    return parsed as T;
  }

  /**
   * Every page of a paged list, at most 200 pages of 200. `paging.onPage`
   * sees the items so far after each page that has more after it; once
   * `paging.signal` is aborted no further page is asked for and the answer
   * is its reason.
   */
  async all<T>(path: string, key: string, paging: Paging<T> = {}): Promise<T[]> {
    const separator = path.includes('?') ? '&' : '?';
    const items: T[] = [];
    let cursor: string | null = null;
    for (let page = 0; page < MAX_PAGES; page += 1) {
      paging.signal?.throwIfAborted();
      const more: string = cursor ? `&cursor=${encodeURIComponent(cursor)}` : '';
      const answer = await this.call(`GET`, `${path}${separator}limit=${PAGE_SIZE}${more}`);
      const list = isObject(answer) ? answer[key] : undefined;
      if (Array.isArray(list)) for (const item of list) items.push(item as T);
      const next = isObject(answer) ? answer.next_cursor : undefined;
      if (next === undefined || next === null || next === '') break;
      cursor = String(next);
      paging.signal?.throwIfAborted();
      paging.onPage?.(items);
    }
    return items;
  }

  health(): Promise<HealthReport> {
    return this.call('GET', '/health');
  }

  doctor(fix = false): Promise<DoctorReport> {
    return fix ? this.call('POST', '/doctor/fix') : this.call('GET', '/doctor');
  }

  async projects(): Promise<Project[]> {
    return pick<Project>(await this.call('GET', '/projects'), 'projects');
  }

  createProject(body: NewProject): Promise<{ slug: string }> {
    const sent: NewProject = { title: body.title };
    if (body.goal !== undefined) sent.goal = body.goal;
    if (body.plan !== undefined) sent.plan = body.plan;
    return this.call('POST', '/projects', sent);
  }

  index(slug: string, filter: IndexFilter = {}, paging?: Paging<IndexEntry>): Promise<IndexEntry[]> {
    const query = qs({ type: filter.type, status: filter.status, detail: 1 });
    return this.all<IndexEntry>(`${p(slug)}/index${query}`, 'files', paging);
  }

  read(slug: string, id: string, part: ReadPart = 'summary'): Promise<ProjectFile> {
    return this.call('GET', `${p(slug)}/files/${encodeURIComponent(id)}?part=${part}`);
  }

  writeFile(slug: string, body: WriteFileBody): Promise<unknown> {
    return this.call('POST', `${p(slug)}/files`, body);
  }

  related(slug: string, id: string): Promise<RelatedFiles> {
    return this.call('GET', `${p(slug)}/related/${encodeURIComponent(id)}`);
  }

  timeline(slug: string, limit: number): Promise<Timeline> {
    return this.call('GET', `${p(slug)}/timeline${qs({ limit })}`);
  }

  changes(since: string): Promise<ChangesReport> {
    return this.call('GET', `/changes?since=${encodeURIComponent(since)}`);
  }

  updateTask(slug: string, id: string, body: TaskUpdate): Promise<unknown> {
    return this.call('PATCH', `${p(slug)}/tasks/${encodeURIComponent(id)}`, body);
  }

  startTask(slug: string, id: string): Promise<unknown> {
    return this.call('POST', `${p(slug)}/tasks/${encodeURIComponent(id)}/start`, {});
  }

  finishTask(slug: string, id: string, body: TaskFinish): Promise<unknown> {
    return this.call('POST', `${p(slug)}/tasks/${encodeURIComponent(id)}/finish`, body);
  }

  brief(slug: string, budget: number, preview = true): Promise<BriefPreview> {
    return this.call('GET', `${p(slug)}/brief${qs({ budget, preview: preview ? 1 : undefined })}`);
  }

  hygiene(slug: string): Promise<HygieneReport> {
    return this.call('GET', `${p(slug)}/health`);
  }

  hygieneFix(slug: string): Promise<unknown> {
    return this.call('POST', `${p(slug)}/health/fix`, {});
  }

  archive(slug: string, file_id: string, reason: string): Promise<unknown> {
    return this.call('POST', `${p(slug)}/archive`, { file_id, reason });
  }

  async connections(): Promise<Connection[]> {
    return pick<Connection>(await this.call('GET', '/connections'), 'connections');
  }

  connect(client: string, options: ConnectOptions = {}): Promise<ConnectResult> {
    const body = { hooks: options.hooks ?? true, access: options.access ?? 'write' };
    return this.call('POST', `/connections/${client}`, body);
  }

  disconnect(client: string): Promise<ConnectResult> {
    return this.call('DELETE', `/connections/${client}`);
  }

  stats(days: number): Promise<TokenStats> {
    return this.call('GET', `/stats/tokens${qs({ days })}`);
  }

  async search(q: string): Promise<SearchHit[]> {
    const answer = await this.call('GET', `/search?q=${encodeURIComponent(q)}&limit=20`);
    return pick<SearchHit>(answer, 'results');
  }

  capture(): Promise<CaptureState> {
    return this.call('GET', '/capture');
  }

  setCapture(paused: boolean, minutes?: number): Promise<CaptureState> {
    const body: { paused: boolean; minutes?: number } = { paused };
    if (minutes) body.minutes = minutes;
    return this.call('POST', '/capture', body);
  }

  pairCode(): Promise<PairCode> {
    return this.call('POST', '/pair/code');
  }

  pairDevices(): Promise<PairedDevices> {
    return this.call('GET', '/pair/devices');
  }

  unpair(id: string): Promise<unknown> {
    return this.call('DELETE', `/pair/devices/${encodeURIComponent(id)}`);
  }

  backupPlan(): Promise<BackupPlan> {
    return this.call('GET', '/backup/plan');
  }

  backup(projects: string[]): Promise<BackupResult> {
    return this.call('POST', '/backup', { projects, confirm: true });
  }

  /** Address of the event stream; the token rides in the query. */
  eventsUrl(): string {
    return `${this.base}/events?token=${encodeURIComponent(this.getToken() ?? '')}`;
  }
}
