// Names and colours: agents, AI clients and file types.

export interface AgentIdentity {
  /** The agent id in lower case. */
  id: string;
  label: string;
  color: string;
  initials: string;
}

interface AgentFamily {
  prefixes: readonly string[];
  label: (id: string) => string;
  color: string;
  initials: string;
}

function brackwellRole(id: string): string {
  const role = id.slice('brackwell_'.length).replace(/_/g, ' ');
  return `Brackwell · ${role.charAt(0).toUpperCase()}${role.slice(1)}`;
}

/** Known agent families; an id takes the first row whose prefix begins it. */
export const agentIdentities: readonly AgentFamily[] = [
  { prefixes: ['claude'], label: (id) => (id === 'claude_desktop' ? 'Claude Desktop' : 'Claude'), color: '#ff9d6e', initials: 'C' },
  { prefixes: ['chatgpt', 'openai'], label: () => 'ChatGPT', color: '#5fe0a8', initials: 'G' },
  { prefixes: ['codex'], label: () => 'Codex', color: '#7fb2ff', initials: 'Cx' },
  { prefixes: ['gemini'], label: () => 'Gemini', color: '#8fd3ff', initials: 'Ge' },
  { prefixes: ['grok'], label: () => 'Grok', color: '#e8ecf8', initials: 'Gk' },
  { prefixes: ['tessaly'], label: () => 'Tessaly', color: '#d6a8ff', initials: 'T' },
  { prefixes: ['brackwell_'], label: brackwellRole, color: '#7cf5c2', initials: 'B' },
  { prefixes: ['you', 'cli', 'rest', 'watcher', 'hand'], label: () => 'You', color: '#9db4ff', initials: 'Y' },
];

/** A stable colour for an id that no family claims. */
function hashedColor(id: string): string {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) >>> 0;
  return `hsl(${h % 360} 70% 72%)`;
}

export function agentIdentity(agentId: string | null | undefined): AgentIdentity {
  // An empty id names nobody, as none does.
  const id = (agentId || 'unknown').toLowerCase();
  const family = agentIdentities.find((row) => row.prefixes.some((prefix) => id.startsWith(prefix)));
  if (family) return { id, label: family.label(id), color: family.color, initials: family.initials };
  return { id, label: id.replace(/_/g, ' '), color: hashedColor(id), initials: id.slice(0, 2).toUpperCase() };
}

/** The colour of each AI client on the connections page. */
export const clientColors: Readonly<Record<string, string>> = {
  claude_code: '#ff9d6e',
  claude_desktop: '#ffb48f',
  codex: '#7fb2ff',
  gemini_cli: '#8fd3ff',
  vscode: '#5aa9ff',
};

/** The style sheet's colour token of a file type; a blocked file is always the blocked colour. */
export function typeColor(type: string | null | undefined, status?: string | null): string {
  if (status === 'blocked') return 'var(--t-blocked)';
  switch (type) {
    case 'task':
      return 'var(--t-task)';
    case 'decision':
      return 'var(--t-decision)';
    case 'segment':
      return 'var(--t-segment)';
    case 'asset':
      return 'var(--t-asset)';
    case 'plan':
    case 'project':
      return 'var(--t-plan)';
    default:
      return 'var(--t-note)';
  }
}

const projectColors = ['#9db4ff', '#6fd8ff', '#3fd99a', '#a08cff', '#5cc2f2', '#f07fb0', '#34b7c6', '#f09350'];

/** The colour of a project's dot, by its index in the project list. */
export function projectColor(index: number): string {
  return projectColors[((index % 8) + 8) % 8] ?? '#9db4ff';
}
