import type { ReactNode } from 'react';

export interface TopbarProps {
  title: ReactNode;
  crumb?: ReactNode;
  /** The view's actions, at the right. */
  children?: ReactNode;
}

/** The page header of a view. */
export function Topbar({ title, crumb, children }: TopbarProps) {
  return (
    <header className="topbar">
      <div>
        {crumb !== undefined && crumb !== null && crumb !== '' && <div className="crumb">{crumb}</div>}
        <h1>{title}</h1>
      </div>
      <span className="spacer" />
      {children}
    </header>
  );
}
