import type { ReactNode } from 'react';
import { Link, useLocation } from 'react-router';
import { Kbd } from './kit/shortcuts';

export interface SidebarEntryProps {
  to: string;
  icon: ReactNode;
  keys: string;
  children: ReactNode;
  /** Marked current when the route path begins with this; else only on exactly `to`. */
  match?: string;
  disabled?: boolean;
}

/** One view entry of the sidebar. */
export function SidebarEntry({ to, icon, keys, children, match, disabled }: SidebarEntryProps) {
  const { pathname } = useLocation();
  if (disabled) {
    return (
      <span className="nav-item" aria-disabled="true" style={{ opacity: 0.45 }}>
        {icon}
        <span>{children}</span>
      </span>
    );
  }
  const current = match ? pathname.startsWith(match) : pathname === to;
  return (
    <Link to={to} className="nav-item" aria-current={current ? 'page' : undefined}>
      {icon}
      <span>{children}</span>
      <span className="kbd-hint">
        <Kbd keys={keys} />
      </span>
    </Link>
  );
}
