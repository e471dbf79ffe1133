import { useMemo, useRef, useState } from 'react';
import { ChevronDown, ChevronRight, Plus, X } from 'lucide-react';
import { errorMessage, rejectRefusal, requireSuccess } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { useMutation } from '@/core/lib/useMutation';
import {
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  EditDeleteButtons,
  EmptyState,
  FilterBar,
  Pager,
  TabStrip,
} from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import EntryTable, { catalogueMoney } from './EntryTable';
import ServiceEntryDialog from './ServiceEntryDialog';
import ServiceGroupDialog from './ServiceGroupDialog';
import { catalogueApi } from './api';
import {
  NO_FILTERS,
  groupSections,
  hasFilters,
  priceFiguresByCurrency,
  type CatalogueEntry,
  type CatalogueFilters,
  type ServiceGroup,
} from './catalogueRules';
import { useCatalogue } from './useCatalogue';

type Tab = 'all' | 'ungrouped' | number;

function deletionMessage(error: unknown, kind: 'group' | 'entry'): string {
  return errorMessage(error, kind === 'group' ? 'Error deleting category' : 'Error deleting product');
}

function Figure({ label, lines, note }: { label: string; lines: string[]; note: string }) {
  return (
    <Card className="p-4">
      <p className="text-sm text-muted-foreground">{label}</p>
      {lines.map((line) => (
        <p key={line} className="mt-1 text-2xl font-semibold">
          {line}
        </p>
      ))}
      <p className="text-xs text-muted-foreground">{note}</p>
    </Card>
  );
}

export default function ServiceCatalogueView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [filters, setFilters] = useState<CatalogueFilters>(NO_FILTERS);
  const catalogue = useCatalogue(portfolioId, filters);
  const { groups, setGroups, entries, setEntries, pagination, totals } = catalogue;

  const [tab, setTab] = useState<Tab>('all');
  const [open, setOpen] = useState<Record<string, boolean>>({ ungrouped: true });
  const [banner, setBanner] = useState<string | null>(null);
  const [groupDialog, setGroupDialog] = useState<{ group: ServiceGroup | null } | null>(null);
  const [entryDialog, setEntryDialog] = useState<{ entry: CatalogueEntry | null } | null>(null);
  const [deleting, setDeleting] = useState<
    { kind: 'group'; group: ServiceGroup } | { kind: 'entry'; entry: CatalogueEntry } | null
  >(null);
  const [toggling, setToggling] = useState<number | null>(null);

  // The service has already searched and entries: the page holds only what matches.
  const { sections, ungrouped } = useMemo(() => groupSections(groups, entries), [groups, entries]);
  const pageFigures = useMemo(() => priceFiguresByCurrency(entries), [entries]);
  const figures = totals.currencies ?? pageFigures;
  const filtering = hasFilters(filters);
  const clearAll = () => {
    setFilters(NO_FILTERS);
    setTab('all');
  };

  const statusChange = useMutation(
    async (entry: CatalogueEntry) =>
      requireSuccess(
        await catalogueApi.entries.setActive(portfolioId!, entry.id, !entry.is_active),
        'Failed to change product status',
      ),
    [portfolioId],
  );
  const deletion = useMutation(
    async (target: NonNullable<typeof deleting>) =>
      target.kind === 'group'
        ? rejectRefusal(await catalogueApi.groups.remove(portfolioId!, target.group.id), 'Failed to delete category')
        : rejectRefusal(await catalogueApi.entries.remove(portfolioId!, target.entry.id), 'Failed to delete product'),
    [portfolioId],
  );

  // Read by the dialog's delayed close, so a ref rather than state.
  const reloadOnClose = useRef(false);
  if (portfolioId === undefined) return null;

  const toggleActive = async (entry: CatalogueEntry) => {
    setToggling(entry.id);
    const result = await statusChange.run(entry);
    setToggling(null);
    if (result.ok) {
      setEntries((list) => list.map((item) => (item.id === entry.id ? { ...item, is_active: !entry.is_active } : item)));
    } else if (result.error !== undefined) {
      console.error('Failed to change product status', result.error);
    }
  };

  const confirmDelete = async () => {
    if (!deleting) return;
    const result = await deletion.run(deleting);
    if (!result.ok) {
      if (result.error !== undefined) setBanner(deletionMessage(result.error, deleting.kind));
      return;
    }
    if (deleting.kind === 'group') {
      const id = deleting.group.id;
      setGroups((list) => list.filter((group) => group.id !== id));
      if (tab === id) setTab('all');
    } else {
      const id = deleting.entry.id;
      setEntries((list) => list.filter((entry) => entry.id !== id));
    }
    setDeleting(null);
  };

  const table = (list: CatalogueEntry[]) => (
    <EntryTable
      entries={list}
      busyId={toggling}
      onEdit={(entry) => setEntryDialog({ entry })}
      onToggleActive={(entry) => void toggleActive(entry)}
      onDelete={(entry) => {
        deletion.reset();
        setDeleting({ kind: 'entry', entry });
      }}
    />
  );
  const clearLink = filtering ? (
    <Button variant="link" onClick={clearAll}>
      <X className="h-4 w-4" aria-hidden="true" /> Clear filters
    </Button>
  ) : null;

  const tabs: Array<{ key: Tab; label: string; count?: number; color?: string }> = [
    { key: 'all', label: 'All' },
    ...groups.map((group) => ({
      key: group.id as Tab,
      label: group.name,
      count: entries.filter((entry) => entry.group_id === group.id).length,
      color: group.color,
    })),
    ...(ungrouped.length > 0 ? [{ key: 'ungrouped' as Tab, label: 'Ungrouped', count: ungrouped.length }] : []),
  ];
  const activeGroup = typeof tab === 'number' ? groups.find((group) => group.id === tab) : undefined;
  const perCurrency = (pick: (figure: (typeof figures)[number]) => number) =>
    figures.length ? figures.map((figure) => catalogueMoney(pick(figure), figure.currency)) : [catalogueMoney(0, 'ZAR')];

  return (
    <div className="space-y-6">
      {catalogue.loading ? (
        <p className="p-6 text-muted-foreground">Loading services...</p>
      ) : (
        <>
          <div className="flex flex-wrap items-center justify-between gap-4">
            <div>
              <h1 className="text-2xl font-semibold">Services & Products</h1>
              <p className="text-sm text-muted-foreground">Manage your service groups and products</p>
            </div>
            <div className="flex gap-2">
              <Button variant="outline" onClick={() => setGroupDialog({ group: null })}>
                <Plus className="h-4 w-4" aria-hidden="true" /> Add Group
              </Button>
              <Button onClick={() => setEntryDialog({ entry: null })}>
                <Plus className="h-4 w-4" aria-hidden="true" /> Add Service
              </Button>
            </div>
          </div>

          <ErrorBanner message={banner ?? catalogue.loadError} />

          <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
            <Figure
              label="Total Groups"
              lines={[String(groups.length)]}
              note={`${groups.filter((group) => group.is_active).length} active`}
            />
            <Figure
              label="Total Services"
              lines={[String(pagination?.total ?? entries.length)]}
              note={`${totals.active ?? entries.filter((entry) => entry.is_active).length} active`}
            />
            <Figure label="Average Price" lines={perCurrency((figure) => figure.average)} note="per service" />
            <Figure label="Total Value" lines={perCurrency((figure) => figure.total)} note="all services combined" />
          </div>

          <FilterBar
            search={filters.search}
            onSearch={(search) => setFilters({ ...filters, search })}
            placeholder="Search services or groups..."
            label="Search services or groups"
          >
            <Select
              aria-label="Status"
              className="w-40"
              value={filters.status}
              onChange={(event) => setFilters({ ...filters, status: event.target.value as CatalogueFilters['status'] })}
            >
              <option value="all">All Statuses</option>
              <option value="active">Active</option>
              <option value="inactive">Inactive</option>
            </Select>
            <Select
              aria-label="Billing"
              className="w-40"
              value={filters.billing}
              onChange={(event) => setFilters({ ...filters, billing: event.target.value as CatalogueFilters['billing'] })}
            >
              <option value="all">All Billing</option>
              <option value="one_off">Once-off</option>
              <option value="recurring">Recurring</option>
            </Select>
            {filtering || tab !== 'all' ? (
              <Button variant="outline" onClick={clearAll}>
                Clear
              </Button>
            ) : null}
          </FilterBar>

          <TabStrip
            tabs={tabs.map((item) => ({
              key: item.key,
              label: (
                <>
                  {item.color ? (
                    <span className="h-2.5 w-2.5 rounded-full" style={{ backgroundColor: item.color }} aria-hidden="true" />
                  ) : null}
                  {item.label}
                  {item.count !== undefined ? <span className="text-xs text-muted-foreground">{item.count}</span> : null}
                </>
              ),
            }))}
            value={tab}
            onChange={setTab}
          />

          {tab === 'all' ? (
            <Card>
              <CardHeader>
                <CardTitle>Services & Products</CardTitle>
              </CardHeader>
              <CardContent className="space-y-4">
                {entries.length === 0 ? (
                  catalogue.loadingEntries ? (
                    <p className="py-8 text-center text-muted-foreground">Loading services...</p>
                  ) : filtering ? (
                    <EmptyState title="No services found" hint="Try adjusting your search or filters." action={clearLink} />
                  ) : (
                    <EmptyState
                      title="No products"
                      hint="Get started by creating your first product."
                      action={
                        <Button variant="link" onClick={() => setEntryDialog({ entry: null })}>
                          <Plus className="h-4 w-4" aria-hidden="true" /> Add Product
                        </Button>
                      }
                    />
                  )
                ) : (
                  <>
                    {sections
                      .filter((section) => section.entries.length > 0)
                      .map(({ group, entries: groupEntries }) => {
                        const expanded = open[group.id] ?? false;
                        return (
                          <section key={group.id} className="rounded-md border border-border" aria-label={group.name}>
                            <div className="flex items-center gap-3 p-3">
                              <button
                                type="button"
                                className="flex flex-1 items-center gap-2 text-left"
                                aria-expanded={expanded}
                                onClick={() => setOpen({ ...open, [group.id]: !expanded })}
                              >
                                {expanded ? (
                                  <ChevronDown className="h-4 w-4" aria-hidden="true" />
                                ) : (
                                  <ChevronRight className="h-4 w-4" aria-hidden="true" />
                                )}
                                <span
                                  className="h-3 w-3 rounded-full"
                                  style={{ backgroundColor: group.color }}
                                  aria-hidden="true"
                                />
                                <span className="font-medium">{group.name}</span>
                                <span className="text-xs text-muted-foreground">{groupEntries.length}</span>
                                {group.description ? (
                                  <span className="text-sm text-muted-foreground">{group.description}</span>
                                ) : null}
                              </button>
                              <EditDeleteButtons
                                name={group.name}
                                onEdit={() => setGroupDialog({ group })}
                                onDelete={() => {
                                  deletion.reset();
                                  setDeleting({ kind: 'group', group });
                                }}
                              />
                            </div>
                            {expanded ? table(groupEntries) : null}
                          </section>
                        );
                      })}
                    {ungrouped.length > 0 ? (
                      <section className="rounded-md border border-border" aria-label="Ungrouped">
                        <button
                          type="button"
                          className="flex w-full items-center gap-2 p-3 text-left font-medium"
                          aria-expanded={open.ungrouped ?? true}
                          onClick={() => setOpen({ ...open, ungrouped: !(open.ungrouped ?? true) })}
                        >
                          {(open.ungrouped ?? true) ? (
                            <ChevronDown className="h-4 w-4" aria-hidden="true" />
                          ) : (
                            <ChevronRight className="h-4 w-4" aria-hidden="true" />
                          )}
                          Ungrouped <span className="text-xs text-muted-foreground">{ungrouped.length}</span>
                        </button>
                        {(open.ungrouped ?? true) ? table(ungrouped) : null}
                      </section>
                    ) : null}
                  </>
                )}
                {pagination ? (
                  <Pager
                    page={catalogue.page}
                    totalPages={pagination.total_pages}
                    total={pagination.total}
                    onPage={catalogue.setPage}
                    disabled={catalogue.loadingEntries}
                  />
                ) : null}
              </CardContent>
            </Card>
          ) : (
            <Card>
              <CardHeader>
                <CardTitle>{activeGroup ? activeGroup.name : 'Ungrouped'}</CardTitle>
              </CardHeader>
              <CardContent>
                {(() => {
                  const list = tab === 'ungrouped' ? ungrouped : entries.filter((entry) => entry.group_id === tab);
                  if (list.length > 0) return table(list);
                  return (
                    <EmptyState
                      title={tab === 'ungrouped' ? 'No ungrouped services' : 'No services in this group'}
                      action={clearLink}
                    />
                  );
                })()}
              </CardContent>
            </Card>
          )}
        </>
      )}

      <ServiceGroupDialog
        portfolioId={portfolioId}
        group={groupDialog?.group ?? null}
        open={groupDialog !== null}
        onClose={() => setGroupDialog(null)}
        onError={setBanner}
        onCreated={(group) => {
          setBanner(null);
          if (group) setGroups((list) => [group, ...list]);
          else catalogue.reload();
        }}
        onUpdated={(group) => {
          setBanner(null);
          setGroups((list) => list.map((item) => (item.id === group.id ? group : item)));
          catalogue.reload();
        }}
      />
      <ServiceEntryDialog
        portfolioId={portfolioId}
        entry={entryDialog?.entry ?? null}
        groups={groups}
        open={entryDialog !== null}
        onClose={() => {
          setEntryDialog(null);
          if (reloadOnClose.current) {
            reloadOnClose.current = false;
            catalogue.reload();
          }
        }}
        onError={setBanner}
        onCreated={(entry) => {
          setBanner(null);
          if (entry) setEntries((list) => [entry, ...list.filter((item) => item.id !== entry.id)]);
          // Group counts, a category named in the dialog, or a reply without the record: reload once it closes.
          reloadOnClose.current = true;
        }}
        onUpdated={(entry) => {
          setBanner(null);
          setEntries((list) => list.map((item) => (item.id === entry.id ? entry : item)));
          catalogue.reload();
        }}
      />
      <ConfirmDialog
        open={deleting !== null}
        title={deleting?.kind === 'group' ? 'Delete category?' : 'Delete product?'}
        text={
          deleting?.kind === 'group'
            ? 'This action cannot be undone. Products linked may lose their category.'
            : 'This will permanently remove the product. This action cannot be undone.'
        }
        busy={deletion.pending}
        error={deletion.error ? deletionMessage(deletion.error, deleting?.kind ?? 'entry') : null}
        onCancel={() => setDeleting(null)}
        onConfirm={() => void confirmDelete()}
      />
    </div>
  );
}
