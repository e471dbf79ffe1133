// What the command palette offers: every view of the sidebar, the quick actions, and the records
// the service's search finds. Kept free of React so the matching and the links are tested directly.
import { NAV_SECTIONS, type NavLink } from './navModel';

export interface Command {
  id: string;
  label: string;
  /** The group the palette shows it under. */
  section: 'Go to' | 'Create' | 'Records';
  to: string;
  hint?: string;
}

/** The top bar's "+" buttons and the palette's "Create" entries: one list for both. */
export const QUICK_ACTIONS: ReadonlyArray<{ label: string; to: string }> = [
  { label: 'Transaction', to: '/bookkeeping/transactions/batch' },
  { label: 'Invoice', to: '/create-invoice' },
  { label: 'Quote', to: '/create-quote' },
  // The client dialog belongs to the client list; the quick action takes the user there.
  { label: 'Client', to: '/clients' },
  { label: 'Employee', to: '/payroll/employees/add' },
];

/** Every view the sidebar links to ("Bookkeeping › Accounts"), and the quick actions. */
export function staticCommands({ showAdmin }: { showAdmin: boolean }): Command[] {
  const views: Command[] = [];
  const addLink = (item: NavLink, group?: string) => {
    if (item.adminOnly && !showAdmin) return;
    const label = group ? `${group} › ${item.label}` : item.label;
    views.push({ id: `view:${item.to}:${label}`, label, section: 'Go to', to: item.to });
  };
  for (const entry of NAV_SECTIONS.flat()) {
    if (entry.kind === 'link') addLink(entry);
    else if (entry.kind === 'portfolios')
      views.push({ id: `view:${entry.to}`, label: entry.label, section: 'Go to', to: entry.to });
    else for (const item of entry.items) if (item.kind === 'link') addLink(item, entry.label);
  }
  const create = QUICK_ACTIONS.map((action): Command => ({
    id: `new:${action.label}`,
    label: `New ${action.label.toLowerCase()}`,
    section: 'Create',
    to: action.to,
  }));
  return [...create, ...views];
}

/** Commands whose label holds every word of the query, those starting with it first. */
export function matchCommands(commands: Command[], query: string): Command[] {
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  if (words.length === 0) return commands;
  const found = commands.filter((c) => words.every((w) => c.label.toLowerCase().includes(w)));
  const first = query.trim().toLowerCase();
  return [
    ...found.filter((c) => c.label.toLowerCase().startsWith(first)),
    ...found.filter((c) => !c.label.toLowerCase().startsWith(first)),
  ];
}

export type SearchKind = 'client' | 'invoice' | 'quote' | 'employee' | 'project' | 'task';
export interface SearchHit {
  kind: SearchKind;
  id: number;
  title: string;
  subtitle: string;
}

const KIND_LABEL: Record<SearchKind, string> = {
  client: 'Client',
  invoice: 'Invoice',
  quote: 'Quote',
  employee: 'Employee',
  project: 'Project',
  task: 'Task',
};

/** Where a found record opens. */
export function hitPath(hit: SearchHit): string {
  switch (hit.kind) {
    case 'client':
      return `/clients/${hit.id}`;
    case 'invoice':
      return `/invoice/${hit.id}`;
    case 'quote':
      return `/quote/${hit.id}`;
    case 'employee':
      return `/payroll/employee/${hit.id}`;
    case 'project':
      return `/project/${hit.id}`;
    case 'task':
      return `/tasks?task=${hit.id}`;
  }
}

export function hitCommand(hit: SearchHit): Command {
  return {
    id: `${hit.kind}:${hit.id}`,
    label: hit.title || `${KIND_LABEL[hit.kind]} ${hit.id}`,
    section: 'Records',
    to: hitPath(hit),
    hint: [KIND_LABEL[hit.kind], hit.subtitle].filter(Boolean).join(' · '),
  };
}
