// Records of the engine's HTTP API as the interface reads them. Dates are
// texts (a year-month-day date or a date-time); versions are opaque texts that
// only ever go back to the engine.

export interface ErrorBody {
  error?: string;
  message?: string;
  [member: string]: unknown;
}

/** Error body of a save or task change whose base version is no longer current. */
export interface ConflictBody extends ErrorBody {
  current_text?: string;
  current_version?: string;
}

export interface PlanProgress {
  done?: number;
  total?: number;
  pct?: number;
}

export interface Project {
  slug: string;
  title: string;
  status: string;
  summary: string;
  updated: string;
  files: number;
  plan: PlanProgress;
}

export interface NewProject {
  title: string;
  goal?: string;
  plan?: string;
}

export type FileType = 'task' | 'decision' | 'note' | 'segment' | 'asset' | 'plan' | 'project';

export interface IndexEntry {
  id: string;
  type: FileType | string;
  status: string;
  title: string;
  summary: string;
  tokens: number;
  updated: string;
  links?: string[];
  version: string;
  /** Where the file is stored in the project, when the engine says. */
  path?: string;
}

export type Task = IndexEntry;

/** The fixed id of a project's plan, whose check boxes give the project's percentage. */
export const PLAN_FILE_ID = 'PLAN';

export interface IndexFilter {
  type?: string;
  status?: string;
}

export type ReadPart = 'summary' | 'full';

export interface ProjectFile {
  title: string;
  type: FileType | string;
  status: string;
  summary: string;
  tokens: number;
  updated: string;
  author: string;
  version: string;
  path: string;
  stale: boolean;
  checklist?: { done: number; total: number };
  /** Only with the full part. */
  content?: string;
}

export interface WriteFileBody {
  path: string;
  content: string;
  base_version: string;
}

export interface FileRef {
  id: string;
  title: string;
  type: string;
}

export interface RelatedFiles {
  outgoing: FileRef[];
  incoming: FileRef[];
}

export type TimelineEvent =
  | 'started'
  | 'done'
  | 'blocked'
  | 'decision'
  | 'superseded'
  | 'checked'
  | 'session_start'
  | 'session_end'
  | 'edit';

export interface TimelineEntry {
  ts: string;
  id: string;
  agent: string;
  event: TimelineEvent | string;
  text: string;
  how?: string;
  why?: string;
}

export interface Timeline {
  entries: TimelineEntry[];
}

export interface ChangesReport {
  projects: { project: string; entries: TimelineEntry[] }[];
}

export interface TaskUpdate {
  base_version: string;
  status: string;
  reason?: string;
}

export interface TaskFinish {
  how_built: string;
  why: string;
}

export interface BriefPreview {
  text: string;
  ms: number;
  tokens_used: number;
  tokens_full_read: number;
  saved_pct: number;
  files_included: number;
  files_total: number;
  stale: number;
  conflicts: number;
}

export interface DayStats {
  calls: number;
  tokens_used: number;
  tokens_full_read: number;
  tokens_saved: number;
}

export interface TokenStats extends DayStats {
  by_day: Record<string, DayStats>;
  by_project: Record<string, { tokens_saved: number }>;
}

export interface CheckResult {
  name: string;
  ok: boolean;
  detail: string;
  fix?: string;
}

export interface HealthReport {
  checks: CheckResult[];
}

export interface DoctorReport {
  ok: boolean;
  checks: CheckResult[];
  fixed?: string[];
}

export interface HygieneReport {
  stale?: { id: string; reason?: string }[];
  contradictions?: { a: string; b: string; tag: string; open: boolean; note?: string }[];
  oversize?: { id: string; tokens: number; severity: string }[];
  superseded_not_archived?: string[];
  invalid?: { file?: string; path?: string; id?: string; message?: string; rule?: string }[];
  blocked_but_done?: { id: string; plan_item: string }[];
}

export type ClientId = 'claude_code' | 'codex' | 'claude_desktop' | 'gemini_cli' | 'vscode';
export type Access = 'write' | 'read';

export interface Connection {
  client: ClientId | string;
  label?: string;
  registered: boolean;
  script_exists: boolean;
  automatic_capture: boolean;
  hooks: boolean;
  detected: boolean;
  access?: Access;
}

export interface ConnectOptions {
  hooks?: boolean;
  access?: Access;
}

export interface ConnectResult {
  connected: boolean;
  client: string;
  restart?: string;
  status?: { label: string; restart?: string; hooks: boolean };
  notes?: string[];
  backups?: string[];
}

export interface SearchHit {
  project: string;
  id: string;
  title: string;
  summary: string;
  type: string;
  status: string;
}

export interface CaptureState {
  paused: boolean;
  until?: string | null;
}

export interface PairCode {
  display: string;
  expires_at: string;
  origins: string[];
}

export interface PairedDevice {
  id: string;
  origin: string;
  created: string;
}

export interface PairedDevices {
  origins: string[];
  devices: PairedDevice[];
}

export interface BackupItem {
  project: string;
  allowed: boolean;
  reason: string;
  commits_ahead: number;
  uncommitted: number;
  files_changed: number;
  never_pushed: boolean;
  last_push: string;
}

export interface BackupPlan {
  remote_base: string;
  items: BackupItem[];
}

export interface BackupResult {
  pushed: { project: string; remote: string }[];
  failed: { project: string; error: string }[];
}

/** What an AI client did, as the event stream delivers it. */
export interface ActivityEvent {
  pid: number | string;
  ts: string;
  tool: string;
  file_id?: string;
  agent?: string;
  project?: string;
  action: 'read' | 'write' | 'session' | string;
  client: string;
}

/** The shell's answer to check_update when an update exists. */
export interface UpdateInfo {
  version: string;
  current: string;
  notes: string | null;
  date: string | null;
}
