/** The report writer on jspdf; the library is loaded only when a document is generated. */
import type { ReportWriter, TableLayout } from './reportWriter';

export async function createPdfWriter(): Promise<ReportWriter> {
  const [{ jsPDF }, { autoTable }] = await Promise.all([import('jspdf'), import('jspdf-autotable')]);
  const doc = new jsPDF({ orientation: 'portrait', unit: 'mm', format: 'a4' });
  const pageWidth = doc.internal.pageSize.getWidth();
  const pageHeight = doc.internal.pageSize.getHeight();

  return {
    pageWidth,
    pageHeight,
    font(style, size, color) {
      doc.setFont('helvetica', style);
      doc.setFontSize(size);
      doc.setTextColor(color[0], color[1], color[2]);
    },
    text: (text, x, y) => void doc.text(text, x, y),
    wrap: (text, width) => doc.splitTextToSize(text, width) as string[],
    line(x1, y1, x2, y2, color, width) {
      doc.setDrawColor(color[0], color[1], color[2]);
      doc.setLineWidth(width);
      doc.line(x1, y1, x2, y2);
    },
    roundedRect(x, y, w, h, radius, stroke, lineWidth, fill) {
      doc.setDrawColor(stroke[0], stroke[1], stroke[2]);
      doc.setLineWidth(lineWidth);
      if (fill) doc.setFillColor(fill[0], fill[1], fill[2]);
      doc.roundedRect(x, y, w, h, radius, radius, fill ? 'FD' : 'S');
    },
    pngImage: (dataUrl, x, y, w, h) => void doc.addImage(dataUrl, 'PNG', x, y, w, h),
    table(layout: TableLayout) {
      const columnStyles: Record<number, { cellWidth?: number; halign?: 'right' }> = {};
      layout.widths.forEach((width, i) => (columnStyles[i] = { cellWidth: width }));
      for (const i of layout.valueColumns) columnStyles[i] = { ...columnStyles[i], halign: 'right' };
      autoTable(doc, {
        startY: layout.startY,
        head: [layout.head],
        body: layout.body,
        theme: 'plain',
        margin: { left: 14, right: 14 },
        styles: {
          fontSize: layout.fontSize,
          cellPadding: 2,
          textColor: [71, 85, 105],
          lineColor: [226, 232, 240],
          lineWidth: 0.3,
        },
        headStyles: { fillColor: [248, 250, 252], fontStyle: 'bold', textColor: [51, 65, 85] },
        alternateRowStyles: layout.striped ? { fillColor: [249, 250, 251] } : undefined,
        columnStyles,
      });
      return (doc as unknown as { lastAutoTable: { finalY: number } }).lastAutoTable.finalY;
    },
    addPage: () => void doc.addPage(),
    pageCount: () => doc.getNumberOfPages(),
    goToPage: (page) => void doc.setPage(page),
    output: () => doc.output('blob'),
  };
}
