// Markdown of a file turned into safe HTML, with the project's wiki links as app links.
import DOMPurify from 'dompurify';
import { Marked, type TokenizerAndRendererExtension } from 'marked';
import { judgeLink, type LinkSource } from './links';

const WIKI_LINK = /^\[\[([^\]|#]+)(?:#[^\]|]*)?(?:\|([^\]]*))?\]\]/;

function escapeAttribute(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/'/g, '&#39;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

/** The file page of an id, as the address the hash router reads. */
export function fileAddress(slug: string, id: string): string {
  return `#/file/${slug}/${encodeURIComponent(id)}`;
}

/**
 * [[target#anchor|label]] as an inline token of its own, so that code spans
 * and code blocks, which the lexer takes first, keep it as text. The anchor is
 * dropped; the address and the broken mark are added with the other links.
 */
const wikiLinks: TokenizerAndRendererExtension = {
  name: 'wikilink',
  level: 'inline',
  start(src) {
    const at = src.indexOf('[[');
    return at < 0 ? undefined : at;
  },
  tokenizer(src) {
    const match = WIKI_LINK.exec(src);
    if (!match) return undefined;
    const id = match[1]!.trim();
    return { type: 'wikilink', raw: match[0], id, label: match[2] ?? id };
  },
  renderer(token) {
    return `<a class="wikilink" data-wiki="${escapeAttribute(token.id as string)}">${(token.label as string).replace(/</g, '&lt;')}</a>`;
  },
};

const markdown = new Marked({ gfm: true, breaks: false, extensions: [wikiLinks] });

/** Elements that fetch something as soon as they are shown. */
const LOADING_TAGS = ['img', 'picture', 'video', 'audio', 'source', 'track', 'image', 'feimage'];
/** Attributes that fetch something, on any element; `download` would save the app's own page. */
const LOADING_ATTRIBUTES = ['src', 'srcset', 'poster', 'background', 'download'];
/**
 * A reference to another document in an attribute value, as in
 * fill="url(https://…)", or a CSS escape that could spell one; "url(#id)" stays.
 */
const OUTSIDE_REFERENCE = /(?:url|src|image|image-set)\s*\(\s*['"]?\s*(?!#)|\\/i;
/** Attributes read as plain text, never as a style value. */
const TEXT_ATTRIBUTE = /^(?:title|alt|aria-[a-z-]+|data-[a-z0-9-]+|class|id|lang|dir|role|name|value|placeholder|label|xlink:title)$/;

const brokenTitle = 'No file with this id';
const missingTitle = 'No file at this path in the project';
const refusedTitle = 'Only links to the files of this project and to other sites open';

/** The link of the file being sanitised; set for the length of one synchronous sanitise call. */
let linkSource: LinkSource | null = null;

function setAddress(node: Element, href: string | null) {
  node.removeAttribute('xlink:href');
  if (href === null) node.removeAttribute('href');
  else node.setAttribute('href', href);
}

/** Points each link where it may go: a file page, a heading, an outside site opened apart, or nowhere. */
function settleLink(node: Element, source: LinkSource) {
  node.removeAttribute('target');
  node.removeAttribute('rel');
  const wiki = node.getAttribute('data-wiki');
  if (wiki !== null) {
    setAddress(node, fileAddress(source.slug, wiki));
    node.classList.add('wikilink');
    if (!source.files?.ids.has(wiki)) {
      node.classList.add('broken');
      node.setAttribute('title', brokenTitle);
    }
    return;
  }
  const href = node.getAttribute('href') ?? node.getAttribute('xlink:href');
  if (href === null) return;
  const target = judgeLink(href, source);
  switch (target.kind) {
    case 'outside':
      setAddress(node, target.href);
      // A click is taken over by the page; these guard a middle click or "open in new tab".
      node.setAttribute('target', '_blank');
      node.setAttribute('rel', 'noopener noreferrer');
      return;
    case 'file':
      setAddress(node, fileAddress(source.slug, target.id));
      node.setAttribute('data-wiki', target.id);
      return;
    case 'page':
      setAddress(node, target.href);
      return;
    case 'missing':
      setAddress(node, null);
      node.classList.add('wikilink', 'broken');
      node.setAttribute('title', missingTitle);
      return;
    case 'refused':
      setAddress(node, null);
      node.setAttribute('title', refusedTitle);
  }
}

/** An HTML or SVG link, or an image-map area. */
function isLink(node: Element): boolean {
  const name = node.nodeName.toLowerCase();
  return name === 'a' || name === 'area';
}

let purifier: ReturnType<typeof DOMPurify> | null = null;

/** A sanitiser of its own, so its hooks touch no other user of DOMPurify. */
function sanitizer(): ReturnType<typeof DOMPurify> {
  if (purifier) return purifier;
  purifier = DOMPurify(window);
  purifier.addHook('uponSanitizeAttribute', (node, data) => {
    const name = data.attrName.toLowerCase();
    if (name === 'href' || name === 'xlink:href') {
      // A link's address is judged with the link; on anything else (SVG, MathML) it would be fetched.
      if (!isLink(node)) data.keepAttr = false;
    } else if (!TEXT_ATTRIBUTE.test(name) && OUTSIDE_REFERENCE.test(data.attrValue)) {
      data.keepAttr = false;
    }
  });
  purifier.addHook('afterSanitizeAttributes', (node) => {
    if (isLink(node) && linkSource) settleLink(node, linkSource);
  });
  return purifier;
}

/**
 * The file's markdown as clean HTML: no script, handler, style, frame or form
 * survives, nothing in it loads from anywhere, and its links stay in the app
 * unless they lead to another site.
 */
export function renderMarkdown(text: string, source: LinkSource): string {
  const html = markdown.parse(text, { async: false });
  linkSource = source;
  try {
    return sanitizer().sanitize(html, {
      FORBID_TAGS: ['style', 'iframe', 'form', ...LOADING_TAGS],
      FORBID_ATTR: ['style', ...LOADING_ATTRIBUTES],
    });
  } finally {
    linkSource = null;
  }
}
