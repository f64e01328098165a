import { useMemo, type MouseEvent } from 'react';
import { useNavigate } from 'react-router';
import { useApp } from '../../../engine/app-state';
import { isOutsideAddress, renderMarkdown } from './markdown';

export interface MarkdownBodyProps {
  text: string;
  project: string;
  known: ReadonlySet<string> | null;
}

/** A file's markdown, sanitised; wiki links stay in the app and outside links open apart from it. */
export function MarkdownBody({ text, project, known }: MarkdownBodyProps) {
  const navigate = useNavigate();
  const { adapter } = useApp();
  const html = useMemo(() => renderMarkdown(text, project, known), [text, project, known]);

  function onClick(event: MouseEvent<HTMLDivElement>) {
    if (event.defaultPrevented || event.button !== 0) return;
    const anchor = event.target instanceof Element ? event.target.closest('a') : null;
    if (!anchor) return;
    const wiki = anchor.getAttribute('data-wiki');
    if (wiki !== null) {
      event.preventDefault();
      navigate(`/file/${project}/${encodeURIComponent(wiki)}`);
      return;
    }
    const href = anchor.getAttribute('href') ?? '';
    if (isOutsideAddress(href)) {
      // The app has one window: an outside page must never replace it.
      event.preventDefault();
      if (adapter.openUrl) adapter.openUrl(anchor.href);
      else window.open(anchor.href, '_blank', 'noopener,noreferrer');
    } else if (href.startsWith('#') && !href.startsWith('#/')) {
      // A heading anchor would replace the route; scroll to it instead.
      event.preventDefault();
      document.getElementById(href.slice(1))?.scrollIntoView?.();
    }
  }

  // The HTML has been through the sanitiser above; nothing in it can run.
  return <div className="prose" onClick={onClick} dangerouslySetInnerHTML={{ __html: html }} />;
}
